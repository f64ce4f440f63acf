#include "platform/linux/uAgenteLinux.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

// GIO's headers name struct fields "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#define POLKIT_AGENT_I_KNOW_API_IS_SUBJECT_TO_CHANGE
#include <polkitagent/polkitagent.h>
#pragma pop_macro("signals")

#include <QCoreApplication>

#include "base/uServico.h"
#include "base/uTraducao.h"

namespace
{
// As many tries as a login prompt gives; then the request is refused.
constexpr int TentativasMaximas = 3;
// How long the end of the registration waits for polkit's thread to close the requests.
constexpr auto EsperaEncerramento = std::chrono::seconds(5);

struct TConversa;

// The requests of one registration, so that its end cancels those still open.
struct TRegistro
{
    std::mutex Trava;
    // polkit's thread's own context, once a request came (a reference is held).
    GMainContext* Contexto = nullptr;
    // Touched on polkit's thread only.
    std::set<TConversa*> Conversas;
};

// The prompt of one try. Its token closes the prompt; Conversa, touched on polkit's thread
// only, is cleared once the try no longer waits for that prompt's answer.
struct TTentativa
{
    TToken Aberta = NovoCancelamento();
    TConversa* Conversa = nullptr;
};

// One request of the permission service: a conversation with polkit's helper for each try.
// Lives on polkit's thread, like everything here but the wait for the user's answer.
struct TConversa
{
    TRegistro* Registro = nullptr;
    GTask* Tarefa = nullptr;
    PolkitIdentity* Identidade = nullptr;
    std::string Cookie;
    TPedidoSenha Pedido;
    std::shared_ptr<IPedidoSenha> Pergunta;
    PolkitAgentSession* Sessao = nullptr;
    // The prompt open for the present try, if any.
    std::shared_ptr<TTentativa> Prompt;
    gulong Desistencia = 0;
    int Tentativas = 0;
    bool Perguntou = false;
    bool Cancelada = false;
};

// The user's answer on its way back to polkit's thread.
struct TResposta
{
    std::shared_ptr<TTentativa> Tentativa;
    std::optional<QString> Senha;
};

void IniciarTentativa(TConversa* AConversa);

// The open prompt closes, and whatever it answers is dropped.
void FecharPrompt(TConversa* AConversa)
{
    if (!AConversa->Prompt)
        return;
    AConversa->Prompt->Aberta->Cancelar();
    AConversa->Prompt->Conversa = nullptr;
    AConversa->Prompt.reset();
}

void Terminar(TConversa* AConversa, GError* AErro)
{
    AConversa->Registro->Conversas.erase(AConversa);
    FecharPrompt(AConversa);
    if (AConversa->Desistencia)
        g_cancellable_disconnect(g_task_get_cancellable(AConversa->Tarefa), AConversa->Desistencia);
    if (AErro)
        g_task_return_error(AConversa->Tarefa, AErro);
    else
        g_task_return_boolean(AConversa->Tarefa, TRUE);
    g_object_unref(AConversa->Tarefa);
    g_object_unref(AConversa->Identidade);
    delete AConversa;
}

// polkit gave the request up (pkexec ended, the request was cancelled): the prompt closes
// by itself, and its "cancelled" answer then ends the try. Runs inside GLib's cancellation,
// where the conversation must not end yet.
void AoDesistir(GCancellable*, gpointer ADados)
{
    auto* conversa = static_cast<TConversa*>(ADados);
    if (conversa->Prompt)
        conversa->Prompt->Aberta->Cancelar();
}

void ZerarResposta(gpointer ADados)
{
    auto* resposta = static_cast<TResposta*>(ADados);
    if (resposta->Senha)
        resposta->Senha->fill(QChar(0));
    delete resposta;
}

// On polkit's thread again: the typed text goes to the helper and lives no longer. An
// answer to a try that is over (its prompt was closed for it) finds no conversation.
gboolean Responder(gpointer ADados)
{
    auto* resposta = static_cast<TResposta*>(ADados);
    TConversa* conversa = resposta->Tentativa->Conversa;
    if (!conversa || !conversa->Sessao)
        return G_SOURCE_REMOVE;
    resposta->Tentativa->Conversa = nullptr;
    conversa->Prompt.reset();
    if (!resposta->Senha || g_cancellable_is_cancelled(g_task_get_cancellable(conversa->Tarefa)))
    {
        conversa->Cancelada = true;
        polkit_agent_session_cancel(conversa->Sessao);
        return G_SOURCE_REMOVE;
    }
    QByteArray bytes = resposta->Senha->toUtf8();
    polkit_agent_session_response(conversa->Sessao, bytes.constData());
    bytes.fill('\0');
    return G_SOURCE_REMOVE;
}

// The helper asks for the password (PAM's prompt): the user answers through the program's
// prompt. polkit's thread keeps running meanwhile, so that it hears when the request is
// given up; the wait for the user has a thread of its own, which hands the answer back.
void AoPedir(PolkitAgentSession* ASessao, const gchar*, gboolean, gpointer ADados)
{
    auto* conversa = static_cast<TConversa*>(ADados);
    conversa->Perguntou = true;
    if (g_cancellable_is_cancelled(g_task_get_cancellable(conversa->Tarefa)))
    {
        conversa->Cancelada = true;
        polkit_agent_session_cancel(ASessao);
        return;
    }
    FecharPrompt(conversa);
    conversa->Prompt = std::make_shared<TTentativa>();
    conversa->Prompt->Conversa = conversa;
    GMainContext* contexto = g_main_context_ref_thread_default();
    std::thread([contexto, tentativa = conversa->Prompt, pergunta = conversa->Pergunta, pedido = conversa->Pedido] {
        // Only the token is read here: the rest of the try belongs to polkit's thread.
        auto* resposta = new TResposta{tentativa, pergunta->PedirSenha(pedido, tentativa->Aberta)};
        // Should polkit's thread be gone, its context drops the answer, text wiped.
        g_main_context_invoke_full(contexto, G_PRIORITY_DEFAULT, Responder, resposta, ZerarResposta);
        g_main_context_unref(contexto);
    }).detach();
}

void AoConcluir(PolkitAgentSession* ASessao, gboolean AAutorizado, gpointer ADados)
{
    auto* conversa = static_cast<TConversa*>(ADados);
    g_signal_handlers_disconnect_by_data(ASessao, conversa);
    g_object_unref(ASessao);
    conversa->Sessao = nullptr;
    // The helper ended by itself (it failed, or the request was cancelled): a prompt still
    // open answers nothing any more.
    FecharPrompt(conversa);
    if (AAutorizado)
        Terminar(conversa, nullptr);
    else if (conversa->Cancelada)
        Terminar(conversa, g_error_new_literal(POLKIT_ERROR, POLKIT_ERROR_CANCELLED, "cancelled by the user"));
    // A helper that failed before asking anything would fail the same way again.
    else if (!conversa->Perguntou || ++conversa->Tentativas >= TentativasMaximas)
        Terminar(conversa, g_error_new_literal(POLKIT_ERROR, POLKIT_ERROR_FAILED, "not authenticated"));
    else
    {
        conversa->Pedido.Erro = Traduzir(QStringLiteral("Senha incorreta. Tente de novo."));
        IniciarTentativa(conversa);
    }
}

void IniciarTentativa(TConversa* AConversa)
{
    AConversa->Perguntou = false;
    AConversa->Sessao = polkit_agent_session_new(POLKIT_IDENTITY(AConversa->Identidade), AConversa->Cookie.c_str());
    g_signal_connect(AConversa->Sessao, "request", G_CALLBACK(AoPedir), AConversa);
    g_signal_connect(AConversa->Sessao, "completed", G_CALLBACK(AoConcluir), AConversa);
    polkit_agent_session_initiate(AConversa->Sessao);
}

QString NomeDoUsuario(uid_t AUid)
{
    passwd conta{};
    passwd* achada = nullptr;
    std::array<char, 4096> espaco{};
    if (::getpwuid_r(AUid, &conta, espaco.data(), espaco.size(), &achada) != 0 || !achada)
        return QString::number(AUid);
    return QString::fromLocal8Bit(achada->pw_name);
}

// The account to ask for: the user's own when the service accepts it, else the first
// (an administrator's).
PolkitIdentity* IdentidadeEscolhida(GList* AIdentidades)
{
    PolkitIdentity* primeira = nullptr;
    for (GList* item = AIdentidades; item; item = item->next)
    {
        if (!POLKIT_IS_UNIX_USER(item->data))
            continue;
        auto* identidade = POLKIT_IDENTITY(item->data);
        if (polkit_unix_user_get_uid(POLKIT_UNIX_USER(identidade)) == static_cast<gint>(::getuid()))
            return identidade;
        if (!primeira)
            primeira = identidade;
    }
    return primeira;
}

// On polkit's thread, as the registration ends (pkexec has returned, or died): every request
// still open ends as cancelled, its prompt closed.
gboolean EncerrarConversas(gpointer ADados)
{
    auto [registro, feito] = *static_cast<std::pair<TRegistro*, std::promise<void>*>*>(ADados);
    const std::set<TConversa*> abertas = registro->Conversas;
    for (TConversa* conversa : abertas)
    {
        conversa->Cancelada = true;
        FecharPrompt(conversa);
        if (conversa->Sessao)
            polkit_agent_session_cancel(conversa->Sessao); // completes it, which ends the request
        else
            Terminar(conversa, g_error_new_literal(POLKIT_ERROR, POLKIT_ERROR_CANCELLED, "registration ended"));
    }
    feito->set_value();
    return G_SOURCE_REMOVE;
}
} // namespace

// The listener's type, in GObject's terms.
struct TOuvinteSenha
{
    PolkitAgentListener Pai;
    TRegistro* Registro;
};

struct TOuvinteSenhaClass
{
    PolkitAgentListenerClass Pai;
};

G_DEFINE_TYPE(TOuvinteSenha, ouvinte_senha, POLKIT_AGENT_TYPE_LISTENER)

namespace
{
void IniciarAutenticacao(PolkitAgentListener* AOuvinte, const gchar*, const gchar* AMensagem, const gchar*,
                         PolkitDetails*, const gchar* ACookie, GList* AIdentidades,
                         GCancellable* ACancelavel, GAsyncReadyCallback AAoTerminar, gpointer ADados)
{
    GTask* tarefa = g_task_new(AOuvinte, ACancelavel, AAoTerminar, ADados);
    PolkitIdentity* identidade = IdentidadeEscolhida(AIdentidades);
    auto pergunta = TServico<IPedidoSenha>::Atual();
    if (!identidade || !pergunta)
    {
        g_task_return_new_error(tarefa, POLKIT_ERROR, POLKIT_ERROR_FAILED, "no way to ask for the password");
        g_object_unref(tarefa);
        return;
    }
    auto* conversa = new TConversa;
    conversa->Registro = reinterpret_cast<TOuvinteSenha*>(AOuvinte)->Registro;
    conversa->Registro->Conversas.insert(conversa);
    {
        std::lock_guard trava(conversa->Registro->Trava);
        if (!conversa->Registro->Contexto)
            conversa->Registro->Contexto = g_main_context_ref_thread_default();
    }
    conversa->Tarefa = tarefa;
    conversa->Identidade = POLKIT_IDENTITY(g_object_ref(identidade));
    conversa->Cookie = ACookie;
    conversa->Pergunta = std::move(pergunta);
    // Registered for this process alone: whatever asks is this program.
    conversa->Pedido.Programa = QCoreApplication::applicationName();
    conversa->Pedido.Mensagem = QString::fromUtf8(AMensagem);
    conversa->Pedido.Usuario = NomeDoUsuario(polkit_unix_user_get_uid(POLKIT_UNIX_USER(identidade)));
    if (ACancelavel)
        conversa->Desistencia = g_cancellable_connect(ACancelavel, G_CALLBACK(AoDesistir), conversa, nullptr);
    IniciarTentativa(conversa);
}

gboolean TerminarAutenticacao(PolkitAgentListener*, GAsyncResult* AResultado, GError** AErro)
{
    return g_task_propagate_boolean(G_TASK(AResultado), AErro);
}
} // namespace

static void ouvinte_senha_init(TOuvinteSenha*) {}

static void ouvinte_senha_class_init(TOuvinteSenhaClass* AClasse)
{
    auto* classe = POLKIT_AGENT_LISTENER_CLASS(AClasse);
    classe->initiate_authentication = IniciarAutenticacao;
    classe->initiate_authentication_finish = TerminarAutenticacao;
}

std::shared_ptr<void> TAgenteLinux::Registrar()
{
    if (!TServico<IPedidoSenha>::Atual())
        return nullptr;
    // pkexec asks on behalf of the process that started it: this one.
    PolkitSubject* processo = polkit_unix_process_new_for_owner(::getpid(), 0, static_cast<gint>(::getuid()));
    auto* ouvinte = static_cast<PolkitAgentListener*>(g_object_new(ouvinte_senha_get_type(), nullptr));
    auto* conversas = new TRegistro;
    reinterpret_cast<TOuvinteSenha*>(ouvinte)->Registro = conversas;
    GError* erro = nullptr;
    // polkit's own thread and main loop: the caller waits for pkexec meanwhile.
    gpointer inscricao = polkit_agent_listener_register(ouvinte, POLKIT_AGENT_REGISTER_FLAGS_RUN_IN_THREAD, processo,
                                                        nullptr, nullptr, &erro);
    g_object_unref(processo);
    if (!inscricao)
    {
        g_clear_error(&erro);
        g_object_unref(ouvinte);
        delete conversas;
        return nullptr;
    }
    return std::shared_ptr<void>(inscricao, [ouvinte, conversas](void* AInscricao) {
        // pkexec may be gone while its prompt is still open: nobody would answer it then.
        GMainContext* contexto = nullptr;
        {
            std::lock_guard trava(conversas->Trava);
            contexto = std::exchange(conversas->Contexto, nullptr);
        }
        std::promise<void> feito;
        if (contexto)
        {
            std::pair<TRegistro*, std::promise<void>*> dados{conversas, &feito};
            g_main_context_invoke(contexto, EncerrarConversas, &dados);
            feito.get_future().wait_for(EsperaEncerramento);
            // Past this point polkit's thread runs nothing more of ours.
            polkit_agent_listener_unregister(AInscricao);
            g_main_context_unref(contexto);
        }
        else
            polkit_agent_listener_unregister(AInscricao);
        g_object_unref(ouvinte);
        delete conversas;
    });
}
