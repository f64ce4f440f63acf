#include "platform/linux/uAgenteLinux.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <string>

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

// One request of the permission service: a conversation with polkit's helper for each try.
struct TConversa
{
    GTask* Tarefa = nullptr;
    PolkitIdentity* Identidade = nullptr;
    std::string Cookie;
    TPedidoSenha Pedido;
    std::shared_ptr<IPedidoSenha> Pergunta;
    PolkitAgentSession* Sessao = nullptr;
    int Tentativas = 0;
    bool Perguntou = false;
    bool Cancelada = false;
};

void IniciarTentativa(TConversa* AConversa);

void Terminar(TConversa* AConversa, GError* AErro)
{
    if (AErro)
        g_task_return_error(AConversa->Tarefa, AErro);
    else
        g_task_return_boolean(AConversa->Tarefa, TRUE);
    g_object_unref(AConversa->Tarefa);
    g_object_unref(AConversa->Identidade);
    delete AConversa;
}

// The helper asks for the password (PAM's prompt): the user answers through the program's
// prompt. The typed text lives only until the helper has it.
void AoPedir(PolkitAgentSession* ASessao, const gchar*, gboolean, gpointer ADados)
{
    auto* conversa = static_cast<TConversa*>(ADados);
    conversa->Perguntou = true;
    std::optional<QString> senha = conversa->Pergunta->PedirSenha(conversa->Pedido);
    if (!senha || g_cancellable_is_cancelled(g_task_get_cancellable(conversa->Tarefa)))
    {
        conversa->Cancelada = true;
        if (senha)
            senha->fill(QChar(0));
        polkit_agent_session_cancel(ASessao);
        return;
    }
    QByteArray bytes = senha->toUtf8();
    senha->fill(QChar(0));
    polkit_agent_session_response(ASessao, bytes.constData());
    bytes.fill('\0');
}

void AoConcluir(PolkitAgentSession* ASessao, gboolean AAutorizado, gpointer ADados)
{
    auto* conversa = static_cast<TConversa*>(ADados);
    g_signal_handlers_disconnect_by_data(ASessao, conversa);
    g_object_unref(ASessao);
    conversa->Sessao = nullptr;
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
} // namespace

// The listener's type, in GObject's terms.
struct TOuvinteSenha
{
    PolkitAgentListener Pai;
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
    conversa->Tarefa = tarefa;
    conversa->Identidade = POLKIT_IDENTITY(g_object_ref(identidade));
    conversa->Cookie = ACookie;
    conversa->Pergunta = std::move(pergunta);
    // Registered for this process alone: whatever asks is this program.
    conversa->Pedido.Programa = QCoreApplication::applicationName();
    conversa->Pedido.Mensagem = QString::fromUtf8(AMensagem);
    conversa->Pedido.Usuario = NomeDoUsuario(polkit_unix_user_get_uid(POLKIT_UNIX_USER(identidade)));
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
    GError* erro = nullptr;
    // polkit's own thread and main loop: the caller waits for pkexec meanwhile.
    gpointer registro = polkit_agent_listener_register(ouvinte, POLKIT_AGENT_REGISTER_FLAGS_RUN_IN_THREAD, processo,
                                                       nullptr, nullptr, &erro);
    g_object_unref(processo);
    if (!registro)
    {
        g_clear_error(&erro);
        g_object_unref(ouvinte);
        return nullptr;
    }
    return std::shared_ptr<void>(registro, [ouvinte](void* ARegistro) {
        polkit_agent_listener_unregister(ARegistro);
        g_object_unref(ouvinte);
    });
}
