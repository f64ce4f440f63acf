// talvane_fotos: renders the program's windows offscreen into PNG files, light and dark,
// from made-up adapters and probe answers, so that no packet is ever sent.
//   talvane_fotos DIR

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QEventLoop>
#include <QTimer>

#include "base/uServico.h"
#include "../gui/uAdaptadoresFalsos.h"
#include "../support/uDescricaoFixa.h"
#include "../support/uJanelaFalsa.h"
#include "base/uTraducao.h"
#include "dialogs/UAplicar.h"
#include "dialogs/USenha.h"
#include "dialogs/USugerirIP.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "kit/uUIKitGraficoPing.h"
#include "pages/UHistoricoVelocidade.h"
#include "pages/uPaginaConfigIP.h"
#include "pages/uPaginaDiagnostico.h"
#include "pages/uPaginaDns.h"
#include "pages/UPerfilEditor.h"
#include "pages/uPaginaInicio.h"
#include "pages/uPaginaPerfis.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"
#include "shell/UBandeja.h"
#include "shell/UPrincipal.h"
#include "shell/USobre.h"
#include "shell/USplash.h"
#include "uTelas.h"

namespace
{

/// Lets the event loop run for AMs milliseconds (layouts, paints, deferred deletions).
void Esperar(int AMs)
{
    // Runs a nested event loop instead of sleeping, so that layouts, paints, queued signals from
    // worker threads and deferred deletions are processed while the caller waits.
    QEventLoop laco;
    // The timer is parented to the loop and quits only this loop; the caller resumes after about
    // AMs milliseconds, or later if a handler blocks.
    QTimer::singleShot(AMs, &laco, &QEventLoop::quit);
    laco.exec();
}

/// @brief Probe answers of a healthy home network: every address answers within a few
/// milliseconds, names resolve, the connectivity check passes.
class TSondasFotos : public ISondas
{
public:
    // Every echo succeeds and reports the address it was sent to; the time limit and TTL arguments
    // are ignored.
    TResultadoPing EcoIPv4(const QString& AIP, uint32_t, uint8_t) override
    {
        TResultadoPing eco;
        eco.Ok = true;
        eco.Status = StatusSucesso;
        eco.Endereco = AIP;
        // An address ending in ".1" answers in 2 ms; any other gets 14 plus its text length modulo
        // 7, so a twelve-character address gives 14 + 12 % 7 = 19 ms: times differ between hosts
        // but repeat on every run.
        eco.TempoMs = AIP.endsWith(QLatin1String(".1")) ? 2 : 14 + AIP.size() % 7;
        return eco;
    }
    TResultadoPing EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl) override
    {
        // IPv6 echoes reuse the IPv4 rule on the address text, so they also succeed.
        return EcoIPv4(AEndereco.Texto, ATempoLimite, ATtl);
    }
    TEnderecoIP Resolver(const QString&, TFamiliaIP AFamilia) override
    {
        // Any name resolves, to a fixed documentation-range address of the asked family; the name
        // itself is ignored.
        TEnderecoIP endereco;
        endereco.Valido = true;
        endereco.IPv6 = AFamilia == fiIPv6;
        endereco.Texto = endereco.IPv6 ? QStringLiteral("2001:db8::10") : QStringLiteral("203.0.113.10");
        endereco.Tamanho = endereco.IPv6 ? 28 : 16;
        return endereco;
    }
    // No reverse names: every address comes back without a name.
    QString NomeDoEndereco(const TEnderecoIP&) override { return {}; }
    QString ObterMAC(const QString& AIP) override
    {
        // Only addresses ending in ".1" get a MAC; every other lookup comes back empty.
        return AIP.endsWith(QLatin1String(".1")) ? QStringLiteral("3C:84:6A:12:9E:01") : QString();
    }
    // Answers the addresses one by one, in list order, on the calling thread.
    void ObterMACs(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                   const std::function<bool()>& ACancelado) override
    {
        for (const QString& ip : AIPs)
        {
            // Cancellation is checked before each answer, so a cancelled lookup stops partway and
            // the remaining addresses get no answer at all.
            if (ACancelado())
                return;
            // The number after the third dot decides the answer: endings with remainder 1 modulo 9
            // get a MAC whose last byte is the ending modulo 100, zero-padded, so 10 gives ":10",
            // 1 gives ":01" and 100 gives ":00"; the others get an empty string.
            const int final = ip.section(u'.', 3).toInt();
            AoResponder(ip, final % 9 == 1 ? QStringLiteral("3C:84:6A:12:9E:%1").arg(final % 100, 2, 10, QChar(u'0'))
                                           : QString());
        }
    }
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString&, int) override
    {
        // Each server gets a time between 8 and 47 ms from the hash of its address, so several
        // servers rank differently but a given server measures the same each time.
        return {true, 8 + static_cast<int>(qHash(AServidor) % 40)};
    }
    // Name resolution and the HTTP check succeed every time, in 12 and 38 ms.
    TResultadoTempo ResolverNome(const QString&) override { return {true, 12}; }
    TResultadoTempo TestarHttp() override { return {true, 38}; }
};

// Builds the three made-up adapters in a fixed order that callers index into: element 0 is Cabo,
// element 1 Wi-Fi (read by SalvarPerfis), element 2 Celular.
TListaAdaptadores AdaptadoresDaCasa()
{
    TAdaptador cabo = AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"));
    cabo.Descricao = QStringLiteral("Intel Ethernet I219-V");
    cabo.MAC = QStringLiteral("A4:BB:6D:21:7F:30");
    // Link speed in bits per second, here 1 Gbit/s; the Wi-Fi below reports 573.5 Mbit/s.
    cabo.VelocidadeBps = 1000000000;
    cabo.Mtu = 1500;
    cabo.ServidorDhcp = QStringLiteral("192.168.0.1");

    TAdaptador wifi = AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("192.168.1.50"), true, false);
    wifi.Tipo = TipoWiFi;
    wifi.Descricao = QStringLiteral("Intel Wi-Fi 6 AX201");
    wifi.MAC = QStringLiteral("70:CF:49:0A:33:9C");
    wifi.VelocidadeBps = 573500000;
    wifi.Mtu = 1500;
    // Wi-Fi is the only adapter with hand-set DNS servers; the DNS page and the "nomes-dns-manual"
    // diagnostics case select it.
    wifi.Dns = {QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")};
    wifi.DnsManual = true;

    // Celular has no address; it is the adapter of the "desconectada" diagnostics case.
    TAdaptador celular = AdaptadorFalso(QStringLiteral("Celular"), 4, {}, false);
    celular.Tipo = TipoBandaLarga;
    celular.Descricao = QStringLiteral("Quectel EM05");
    return {cabo, wifi, celular};
}

// Writes every picture into one folder, prints each written path on standard output and remembers
// whether anything could not be written, so that main can end with a failing status without
// stopping the run.
class TFotografo
{
public:
    explicit TFotografo(QString APasta)
        : FPasta(std::move(APasta))
    {
    }

    void Salvar(const QPixmap& AImagem, const QString& ANome)
    {
        // The name carries no extension: "splash-claro" becomes splash-claro.png inside the
        // folder.
        const QString caminho = QDir(FPasta).filePath(ANome + QStringLiteral(".png"));
        if (AImagem.save(caminho))
            std::printf("%s\n", qPrintable(caminho));
        else
        {
            // A failed write is only reported and recorded; the following pictures are still
            // taken.
            std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(caminho));
            FFalhas = true;
        }
    }

    void Janela(QWidget& AJanela, const QString& ANome)
    {
        // The window is shown and given 30 ms of event processing so its layout and first paint
        // are done before grab renders it.
        AJanela.show();
        Esperar(30);
        Salvar(AJanela.grab(), ANome);
    }

    /// AMenu opened as the user would see it.
    void Menu(QMenu& AMenu, const QString& ANome)
    {
        // The menu must pop up to lay out its entries; it is hidden again so the next menu opens
        // on its own.
        AMenu.popup(QPoint(40, 40));
        Esperar(30);
        Salvar(AMenu.grab(), ANome);
        AMenu.hide();
    }

    /// A modal window over the dimmed main window, as the user sees it, and on its own.
    void ModalSobre(QWidget& AJanela, QDialog& ACaixa, const QString& ANome)
    {
        // Shown application-modal as a real prompt would be, but with show rather than exec, so
        // the run does not block waiting for an answer.
        ACaixa.setWindowModality(Qt::ApplicationModal);
        ACaixa.show();
        Esperar(30);
        // Both windows are grabbed after the box is laid out; the box is then painted into the
        // middle of the main window's picture.
        QPixmap composicao = AJanela.grab();
        const QPixmap caixa = ACaixa.grab();
        {
            // The painter lives in its own block so painting has ended before the composite is
            // saved.
            QPainter pintor(&composicao);
            // Centres the box: a 1100 by 760 window with a 400 by 300 box puts its corner at (350,
            // 230).
            const QPoint canto((composicao.width() - caixa.width()) / 2, (composicao.height() - caixa.height()) / 2);
            // A translucent black rectangle of the box's size, moved 2 right and 3 down, paints a
            // drop shadow under the box.
            pintor.fillRect(QRect(canto + QPoint(2, 3), caixa.size()), QColor(0, 0, 0, 60));
            pintor.drawPixmap(canto, caixa);
        }
        Salvar(composicao, ANome);
        // The box alone is saved too, under the same name with "-caixa" appended.
        Salvar(caixa, ANome + QStringLiteral("-caixa"));
        // Hidden again so it does not stay open behind the later pictures.
        ACaixa.hide();
    }

    // Set by any failed save or by Faltou; main turns it into exit status 1.
    bool Falhou() const { return FFalhas; }
    /// A file that should have been written and was not.
    void Faltou(const QString& ACaminho)
    {
        // Counts as a failure just like an unsaved picture, so a missing exported report also
        // fails the run.
        std::fprintf(stderr, "não foi gravado: %s\n", qPrintable(ACaminho));
        FFalhas = true;
    }

    /// Where a file other than a picture goes, beside the pictures.
    QString Caminho(const QString& ANome) const { return QDir(FPasta).filePath(ANome); }

private:
    // The destination folder, absolute as main passes it.
    QString FPasta;
    // Stays true once set; nothing clears it.
    bool FFalhas = false;
};

// Saves three profiles into the context's repository: one copying the Wi-Fi adapter's current
// configuration, one with a default configuration and one with a fixed address. The context needs
// at least two adapters.
void SalvarPerfis(TContexto& AContexto)
{
    TPerfil escritorio;
    escritorio.Nome = QStringLiteral("Escritório");
    escritorio.Icone = QStringLiteral("trabalho");
    // Index 1 is the Wi-Fi adapter as AdaptadoresDaCasa orders it, so this profile matches that
    // adapter's current settings.
    const TAdaptador& wifi = AContexto.Adaptadores().at(1);
    escritorio.Config = wifi.Config();
    AContexto.Perfis->Salvar(escritorio);
    TPerfil casa;
    casa.Nome = QStringLiteral("Casa");
    casa.Icone = QStringLiteral("casa");
    // Casa keeps a default-constructed configuration; only its name and icon are set.
    AContexto.Perfis->Salvar(casa);
    TPerfil impressora;
    impressora.Nome = QStringLiteral("Impressora da loja");
    // A fixed address with its mask and gateway but no DNS servers set.
    impressora.Config.Modo = miManual;
    impressora.Config.IP = QStringLiteral("10.0.0.40");
    impressora.Config.Mascara = QStringLiteral("255.255.255.0");
    impressora.Config.Gateway = QStringLiteral("10.0.0.1");
    AContexto.Perfis->Salvar(impressora);
}

// Each main-window page with the stem of its picture's file name, in the order the pages are
// photographed.
const std::array<std::pair<TPaginaId, const char*>, 5> Paginas{{
    {pgInicio, "inicio"},
    {pgConfigIP, "configurar-ip"},
    {pgPerfis, "perfis"},
    {pgDns, "dns"},
    {pgDiagnostico, "diagnostico"},
}};

// Photographs the whole main window for one theme: the splash, every page, keyboard focus, the
// tray and overflow menus, the message boxes, the help and password windows, and the start page in
// each other shipped language. ATema goes to the splash and the settings file; ASufixo ends every
// file name.
void FotografarTema(TFotografo& AFotografo, const QString& AArquivos, int ATema, const QString& ASufixo)
{
    {
        // The splash lives in its own block so it is closed and destroyed before the main window
        // opens.
        TFSplash splash(ATema);
        AFotografo.Janela(splash, QStringLiteral("splash-") + ASufixo);
    }

    // One settings file per theme inside the temporary folder, so the light and dark runs do not
    // see each other's choices.
    const QString ini = QDir(AArquivos).filePath(QStringLiteral("talvane-%1.ini").arg(ASufixo));
    {
        // The settings object is destroyed at the end of its block, which writes the file before
        // the main window reads it; the Wi-Fi adapter is recorded as the last one used.
        QSettings configuracoes(ini, QSettings::IniFormat);
        configuracoes.setValue(QStringLiteral("Tema"), ATema);
        configuracoes.setValue(QStringLiteral("UltimoAdaptador"), QStringLiteral("Wi-Fi"));
    }
    TOpcoesPrincipal opcoes;
    // Each theme also gets its own database file.
    opcoes.CaminhoBanco = QDir(AArquivos).filePath(QStringLiteral("db-%1.sdb").arg(ASufixo));
    opcoes.CaminhoConfig = ini;
    opcoes.PastasIdiomas = {QStringLiteral(TALVANE_FONTES "/LANGS")};
    // The window builds its pages and dialogs through TTelasDoPrograma, so the pictures show the
    // program's real screens.
    opcoes.Telas = std::make_shared<TTelasDoPrograma>();
    TFPrincipal janela(opcoes);
    // Profiles go straight into the window's context; PerfisAlterados is then called so the window
    // is told about them.
    SalvarPerfis(janela.Contexto());
    janela.PerfisAlterados();
    for (const auto& [pagina, nome] : Paginas)
    {
        // Each page is shown in the same window and captured as principal-<page>-<theme>.
        janela.MostrarPagina(pagina);
        AFotografo.Janela(janela, QStringLiteral("principal-%1-%2").arg(QLatin1String(nome), ASufixo));
    }
    janela.MostrarPagina(pgInicio);
    // The keyboard's focus ring on a sidebar entry, reached with the arrow keys.
    janela.activateWindow();
    // A tab focus reason makes the entry draw its focus ring, as after keyboard navigation; the
    // Down key then moves focus to the next entry.
    janela.findChild<TUINavItem*>(QStringLiteral("navInicio"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    AFotografo.Janela(janela, QStringLiteral("foco-navegacao-") + ASufixo);

    // The tray's menu is built first so the popup has its entries.
    janela.Bandeja()->MontarMenu();
    AFotografo.Menu(*janela.Bandeja()->Menu(), QStringLiteral("bandeja-") + ASufixo);
    AFotografo.Menu(*janela.MenuMais(), QStringLiteral("menu-mais-") + ASufixo);

    // Each message type is shown over the main window in turn: a yes/no question, a warning, an
    // error and an information box.
    TViewMensagens pergunta(Textos().Titulo, Textos().DesejaFechar, TMsgTipo::Escolha, {mbSim, mbNao}, &janela);
    AFotografo.ModalSobre(janela, pergunta, QStringLiteral("mensagem-pergunta-") + ASufixo);
    TViewMensagens aviso(Textos().Titulo, Textos().SelecionePlaca, TMsgTipo::Alerta, {mbOk}, &janela);
    AFotografo.ModalSobre(janela, aviso, QStringLiteral("mensagem-aviso-") + ASufixo);
    // The error text is the translated database message with a path filled into its %s, followed
    // by a second line of error text.
    TViewMensagens erro(Textos().Titulo,
                        Preencher(Traduzir(QStringLiteral("Não foi possível abrir o banco de dados %s.")),
                                  {QStringLiteral("/home/ana/.local/share/Talvane/db.sdb")}) +
                            QStringLiteral("\nfile is not a database"),
                        TMsgTipo::Erro, {mbOk}, &janela);
    AFotografo.ModalSobre(janela, erro, QStringLiteral("mensagem-erro-") + ASufixo);
    TViewMensagens sucesso(Textos().Titulo, Textos().AtalhoCriado, TMsgTipo::Informacao, {mbOk}, &janela);
    AFotografo.ModalSobre(janela, sucesso, QStringLiteral("mensagem-sucesso-") + ASufixo);
    // The help window is photographed the same way as the message boxes.
    TFSobre ajuda(&janela);
    AFotografo.ModalSobre(janela, ajuda, QStringLiteral("ajuda-") + ASufixo);
    // The program's own password prompt, at the first try and after a wrong password.
    TPedidoSenha pedidoSenha{QStringLiteral("talvane"),
                             QStringLiteral("Authentication is needed to run `/usr/bin/talvane' as the super user"),
                             QStringLiteral("ana"),
                             {}};
    // The first password window has no error line; the second is built after Erro is set, so it
    // shows the wrong-password message.
    TFSenha senha(pedidoSenha, &janela);
    AFotografo.ModalSobre(janela, senha, QStringLiteral("senha-") + ASufixo);
    pedidoSenha.Erro = Traduzir(QStringLiteral("Senha incorreta. Tente de novo."));
    TFSenha senhaErrada(pedidoSenha, &janela);
    AFotografo.ModalSobre(janela, senhaErrada, QStringLiteral("senha-errada-") + ASufixo);

    // The same window in the shipped languages.
    auto* idiomas = janela.findChild<QComboBox*>(QStringLiteral("cbbIdioma"));
    // Index 0 is skipped: the window starts in that language, so only the other entries get a
    // picture.
    for (int i = 1; i < idiomas->count(); ++i)
    {
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices; the
        // signal is emitted by hand so the window switches language as if the user had picked it.
        idiomas->setCurrentIndex(i);
        emit idiomas->activated(i);
        // The language code is the item data's file name without its last extension: an entry
        // holding LANGS/en.lng gives en and the picture principal-inicio-en-claro.
        const QString codigo = QFileInfo(idiomas->itemData(i).toString()).completeBaseName();
        AFotografo.Janela(janela, QStringLiteral("principal-inicio-%1-%2").arg(codigo, ASufixo));
    }
    // Back to the first entry, again with activated, so the texts return to the first language
    // before the other sections run.
    idiomas->setCurrentIndex(0);
    emit idiomas->activated(0);
    janela.hide();
}

/// @brief The home network's answers with one link broken on demand: a router that answers
/// neither echo nor ARP, or DNS servers that never answer.
class TSondasComFalha final : public TSondasFotos
{
public:
    // When set, the home router answers neither echo nor MAC lookup.
    bool SemRoteador = false;
    // When set, every DNS query comes back as an empty result.
    bool SemDns = false;

    TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempo, uint8_t ATtl) override
    {
        // An empty result for the router, the healthy answer for every other address.
        return Roteador(AIP) ? TResultadoPing{} : TSondasFotos::EcoIPv4(AIP, ATempo, ATtl);
    }
    // Only the router's MAC lookup is silenced.
    QString ObterMAC(const QString& AIP) override { return Roteador(AIP) ? QString() : TSondasFotos::ObterMAC(AIP); }
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempo) override
    {
        return SemDns ? TResultadoTempo{} : TSondasFotos::ConsultarDns(AServidor, AHost, ATempo);
    }

private:
    bool Roteador(const QString& AIP) const
    {
        // Matches a private-range address ending in ".1", and only while SemRoteador is set.
        return SemRoteador && AIP.endsWith(QLatin1String(".1")) && AIP.startsWith(QLatin1String("192.168."));
    }
};

/// The overview page on its own in each of its states: checking, working, a DNS warning, a
/// router failure with no public address, no adapter, the public address hidden, narrow.
void FotografarInicio(TFotografo& AFotografo, const QString& AArquivos, bool AEscuro, const QString& ASufixo)
{
    // Palette and dark mode are set before any widget is built, so everything created below takes
    // the theme.
    DefinirPaleta(AEscuro);
    DefinirModoEscuroApp(AEscuro);
    // A context of its own, with settings and profile files per theme, filled with the home
    // adapters, Cabo selected, and the usual three profiles.
    TContexto contexto(QDir(AArquivos).filePath(QStringLiteral("inicio-%1.ini").arg(ASufixo)));
    contexto.Perfis =
        std::make_unique<TRepositorioPerfis>(QDir(AArquivos).filePath(QStringLiteral("inicio-%1.sdb").arg(ASufixo)));
    contexto.DefinirAdaptadores(AdaptadoresDaCasa(), QStringLiteral("Cabo"));
    SalvarPerfis(contexto);
    // With a main window behind it the page offers to open the diagnosis.
    TJanelaFalsa principal;
    contexto.DefinirJanela(principal);
    // These probes are installed as the global service the page's checks use; healthy ones are put
    // back at the end.
    auto sondas = std::make_shared<TSondasComFalha>();
    TServico<ISondas>::Instalar(sondas);

    // A bare themed panel stands in for the window's content area, so only the page is in the
    // picture.
    TUIPainel janela;
    janela.DefinirColor(CorFundo);
    AplicarTemaForm(&janela);
    janela.resize(1100, 760);
    janela.show();
    // Builds a fresh page for each picture, destroyed when the lambda returns. The public-address
    // lookup is replaced: it fills in fixed details and reports AObteveIP as its success. Without
    // AAntes the page is shown and given 100 ms for the made-up answers to arrive; AAntes takes
    // over that step to stop earlier.
    auto foto = [&](const QString& ANome, bool AObteveIP, const std::function<void(TPaginaInicio&)>& AAntes = {}) {
        TPaginaInicio pagina(contexto);
        pagina.DefinirConsultaIPPublico([AObteveIP](TIPInfo& AInfo) {
            AInfo.IPAddress = QStringLiteral("203.0.113.57");
            AInfo.city = QStringLiteral("Campinas");
            AInfo.regionName = QStringLiteral("São Paulo");
            AInfo.country = QStringLiteral("Brasil");
            AInfo.Isp = QStringLiteral("Vivo Fibra");
            return AObteveIP;
        });
        pagina.Montar(&janela);
        // 20 ms for the page's first layout inside the panel before it is shown.
        Esperar(20);
        if (AAntes)
            AAntes(pagina);
        else
        {
            pagina.AoMostrar();
            Esperar(100);
        }
        AFotografo.Salvar(janela.grab(), QStringLiteral("inicio-%1-%2").arg(ANome, ASufixo));
    };

    foto(QStringLiteral("testando"), true, [](TPaginaInicio& APagina) {
        // The results are queued: only the layout may run before the picture.
        APagina.AoMostrar();
        // Only pending layout events are delivered; queued result events stay in the queue until
        // the next event loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    });
    foto(QStringLiteral("funcionando"), true);
    // Each fault is switched on only for its picture and off right after, so the next picture
    // starts from a healthy network.
    sondas->SemDns = true;
    foto(QStringLiteral("dns"), true);
    sondas->SemDns = false;
    sondas->SemRoteador = true;
    // The router picture also has the public-address lookup fail, so no public address can be
    // shown.
    foto(QStringLiteral("roteador"), false);
    sondas->SemRoteador = false;
    // Hiding the public address is a saved setting of the context; it is turned back off for the
    // later pictures.
    contexto.Config.DefinirOcultarIPPublico(true);
    foto(QStringLiteral("ip-oculto"), true);
    contexto.Config.DefinirOcultarIPPublico(false);
    // The narrower panel stays for the remaining pictures, the no-adapter one included.
    janela.resize(800, 760);
    foto(QStringLiteral("estreita"), true);
    // An empty adapter list with no selected name; the next page built sees no adapter.
    contexto.DefinirAdaptadores({}, {});
    foto(QStringLiteral("sem-placa"), false);
    janela.hide();
    // Puts back the healthy probes for the sections that follow.
    TServico<ISondas>::Instalar(std::make_shared<TSondasFotos>());
}


/// The configure-IP page on its own: automatic, a fixed address checked on the network,
/// what blocks "Aplicar" (the top and the bottom of the same form), and no adapter.
void FotografarConfigIP(TFotografo& AFotografo, const QString& AArquivos, bool AEscuro, const QString& ASufixo)
{
    DefinirPaleta(AEscuro);
    DefinirModoEscuroApp(AEscuro);
    TContexto contexto(QDir(AArquivos).filePath(QStringLiteral("configurar-ip-%1.ini").arg(ASufixo)));
    contexto.DefinirAdaptadores(AdaptadoresDaCasa(), QStringLiteral("Cabo"));
    TJanelaFalsa principal;
    // The fake main window holds the address it suggests, for any suggestion the page asks for.
    principal.Sugestao = QStringLiteral("192.168.0.201");
    contexto.DefinirJanela(principal);

    TUIPainel janela;
    janela.DefinirColor(CorFundo);
    AplicarTemaForm(&janela);
    janela.resize(1100, 760);
    janela.show();
    // One page serves every picture here: the states are reached by typing into it, as a user
    // would.
    TPaginaConfigIP pagina(contexto);
    pagina.Montar(&janela);
    pagina.AoMostrar();
    // Each picture waits past the validation delay so the checks of the last typed values have
    // answered.
    const auto foto = [&](const char* AEstado) {
        // Past the debounce, so that the network checks have answered.
        Esperar(AtrasoValidacao + 200);
        AFotografo.Salvar(janela.grab(), QStringLiteral("configurar-ip-%1-%2").arg(QLatin1String(AEstado), ASufixo));
    };
    // Finds a line edit of the page by its object name; findChild gives null when no child has
    // that name.
    const auto campo = [&pagina](const char* ANome) { return pagina.findChild<QLineEdit*>(QLatin1String(ANome)); };
    foto("automatico");
    // The keyboard's focus ring on an option tile and on a button.
    janela.activateWindow();
    // A tab focus reason makes the option tile draw its focus ring; the button's ring is captured
    // right after on the same page.
    pagina.findChild<TUIOpcao*>(QStringLiteral("opcManual"))->setFocus(Qt::TabFocusReason);
    AFotografo.Salvar(janela.grab(), QStringLiteral("foco-opcao-") + ASufixo);
    pagina.findChild<TUIBotao*>(QStringLiteral("btnDescartar"))->setFocus(Qt::TabFocusReason);
    AFotografo.Salvar(janela.grab(), QStringLiteral("foco-botao-") + ASufixo);

    // Switches to a manual address, types it, picks the third DNS entry and asks to save the
    // settings as a profile.
    pagina.findChild<TUIOpcao*>(QStringLiteral("opcManual"))->DefinirMarcado(true);
    campo("edtIP")->setText(QStringLiteral("192.168.0.50"));
    pagina.findChild<QComboBox*>(QStringLiteral("cbbDns"))->setCurrentIndex(2);
    auto* salvar = pagina.findChild<TUICaixa*>(QStringLiteral("chkPerfil"));
    // The state is set and then the click signal emitted by hand, so the page runs its click
    // handling before the profile name is typed.
    salvar->DefinirChecked(true);
    emit salvar->OnClick();
    campo("edtPerfil")->setText(QStringLiteral("Escritório"));
    foto("manual");

    // The router's own address is in use, the router typed is elsewhere, the DNS is cut short.
    campo("edtIP")->setText(QStringLiteral("192.168.0.1"));
    campo("edtGateway")->setText(QStringLiteral("10.0.0.1"));
    auto* dns = pagina.findChild<QComboBox*>(QStringLiteral("cbbDns"));
    // The last DNS entry is chosen before the first server is typed by hand with only three parts.
    dns->setCurrentIndex(dns->count() - 1);
    campo("edtDns1")->setText(QStringLiteral("9.9.9"));
    foto("erros");
    // The same form with errors is photographed twice: at the top, then scrolled to the bottom for
    // the DNS errors; the scroll goes back to the top afterwards.
    QScrollBar* barra = pagina.findChild<QScrollArea*>(QStringLiteral("rolagemPagina"))->verticalScrollBar();
    barra->setValue(barra->maximum());
    foto("erros-dns");
    barra->setValue(0);

    // Discard undoes the edits before the adapters are removed; the page is then told of the
    // change explicitly.
    pagina.findChild<TUIBotao*>(QStringLiteral("btnDescartar"))->Clicar();
    contexto.DefinirAdaptadores({}, {});
    pagina.AoMudarAdaptador();
    foto("sem-placa");
    janela.hide();
}


/// Runs the event loop until ACondicao holds; false when ALimiteMs passed first.
bool AguardarAte(const std::function<bool()>& ACondicao, int ALimiteMs = 10000)
{
    QElapsedTimer relogio;
    relogio.start();
    // The condition is tested before any waiting, so one that already holds returns true at once
    // without running the loop.
    while (!ACondicao())
    {
        // The limit is checked only between polls; with the default 10000 ms and 5 ms pauses the
        // condition is tested at most about 2000 times.
        if (relogio.elapsed() > ALimiteMs)
            return false;
        // Each 5 ms pause runs the event loop, so results posted by worker threads can arrive and
        // change what the condition reads.
        Esperar(5);
    }
    return true;
}

/// @brief A gate where a worker waits until the shots program opens it, so that a picture
/// can be taken while the work is held; it tells when someone is waiting.
class TPortao
{
public:
    // Closing affects only workers that arrive later; one already past the gate is not held.
    void Fechar()
    {
        std::lock_guard trava(FTrava);
        FAberto = false;
    }
    // Wakes every waiter at once; they would also notice on their next 10 ms poll.
    void Abrir()
    {
        std::lock_guard trava(FTrava);
        FAberto = true;
        FCondicao.notify_all();
    }
    /// Waits until the gate is opened or ACancelado says the work is no longer wanted.
    void Passar(const std::function<bool()>& ACancelado = {})
    {
        // The waiter is counted under the same lock the main thread reads, so AlguemEsperando
        // turns true only once a worker is at the gate.
        std::unique_lock trava(FTrava);
        ++FEsperando;
        // wait_for with a 10 ms limit makes the loop re-check ACancelado even though nothing
        // notifies on cancellation; without ACancelado only Abrir lets the worker through.
        while (!FAberto && !(ACancelado && ACancelado()))
            FCondicao.wait_for(trava, std::chrono::milliseconds(10));
        --FEsperando;
    }
    // Lets the main thread take its picture only after the worker has stopped at the gate, not
    // before it got there.
    bool AlguemEsperando() const
    {
        std::lock_guard trava(FTrava);
        return FEsperando > 0;
    }

private:
    // mutable so the const AlguemEsperando can lock it.
    mutable std::mutex FTrava;
    std::condition_variable FCondicao;
    // Starts open: workers pass freely until a test closes the gate.
    bool FAberto = true;
    int FEsperando = 0;
};

/// @brief The system's adapters while the wizard is photographed: the made-up apply changes
/// them from its worker, the wizard reads them from another.
class TInventarioAssistente final : public IInventarioAdaptadores
{
public:
    // Replaces the adapter from any thread; nullopt makes it vanish from every later reading.
    void Definir(std::optional<TAdaptador> AAdaptador)
    {
        std::lock_guard trava(FTrava);
        FAdaptador = std::move(AAdaptador);
    }
    // Returns a copy taken under the lock, so the caller reads a whole value even while another
    // thread changes it.
    std::optional<TAdaptador> Atual() const
    {
        std::lock_guard trava(FTrava);
        return FAdaptador;
    }
    TListaAdaptadores Ler() override
    {
        std::lock_guard trava(FTrava);
        // The system's list holds one adapter or none.
        return FAdaptador ? TListaAdaptadores{*FAdaptador} : TListaAdaptadores{};
    }
    // No route lookups and empty statistics: the wizard sees only the adapter list.
    std::optional<uint32_t> InterfaceDaRota(const QString&) override { return std::nullopt; }
    TEstatisticasPlaca Estatisticas(uint32_t) override { return {}; }

private:
    mutable std::mutex FTrava;
    std::optional<TAdaptador> FAdaptador;
};

/// @brief The elevated apply, made up: answers as it is told, waits at its gate, and on
/// success changes the adapter as the system would (or makes it vanish).
struct TAplicacaoFotos
{
    // The inventory the apply changes, the same object the wizard reads as a service.
    std::shared_ptr<TInventarioAssistente> Inventario;
    /// The adapter before any change: what an automatic address brings back.
    TAdaptador Inicial;
    // Holds the apply in its worker while the test photographs the waiting wizard.
    TPortao Portao;
    // Held while the apply reads Resposta and changes the inventory, and by the test whenever it
    // replaces Resposta.
    std::mutex Trava;
    // Starts as a success; the test replaces it to make the apply fail in different ways.
    TResultadoAplicar Resposta{true, false, {}};
    // When set, a successful apply removes the adapter from the inventory instead of changing it.
    bool PlacaSome = false;
    /// The system takes the address but keeps its DNS servers.
    bool DnsNaoMuda = false;

    TResultadoAplicar Executar(const TConfigIP& ANova, bool AApenasDns)
    {
        // The gate is passed before the lock is taken, so the test can still change Resposta while
        // the worker is held.
        Portao.Passar();
        std::lock_guard trava(Trava);
        // A failed answer leaves the inventory untouched.
        if (Resposta.Sucesso)
        {
            // Needs an adapter in the inventory; each wizard opening puts the original one back
            // first.
            const TAdaptador antes = *Inventario->Atual();
            TAdaptador depois = Aplicada(antes, ANova, AApenasDns);
            if (DnsNaoMuda)
            {
                depois.Dns = antes.Dns;
                depois.DnsManual = antes.DnsManual;
            }
            Inventario->Definir(PlacaSome ? std::nullopt : std::optional(depois));
        }
        return Resposta;
    }

    // Returns the adapter as the system would leave it. A manual address becomes the single typed
    // IP, the prefix comes from MascaraParaPrefixo of the mask and the gateway is taken as typed;
    // an automatic address restores the original adapter's addresses, prefix and gateway.
    TAdaptador Aplicada(TAdaptador APlaca, const TConfigIP& ANova, bool AApenasDns) const
    {
        // A DNS-only change keeps the address, prefix and gateway as they are.
        if (!AApenasDns)
        {
            const bool automatico = ANova.Modo == miAutomatico;
            APlaca.DhcpHabilitado = automatico;
            APlaca.IPs = automatico ? Inicial.IPs : QStringList{ANova.IP};
            APlaca.Prefixo = automatico ? Inicial.Prefixo : MascaraParaPrefixo(ANova.Mascara);
            APlaca.Gateway = automatico ? Inicial.Gateway : ANova.Gateway;
        }
        APlaca.DnsManual = !ANova.DnsAutomatico;
        // Automatic DNS leaves the gateway as the only server; manual DNS lists Dns1, then Dns2
        // when it is given, so ConfigSoDns ends with its two servers in order.
        APlaca.Dns = ANova.DnsAutomatico ? QStringList{APlaca.Gateway} : QStringList{ANova.Dns1};
        if (!ANova.DnsAutomatico && !ANova.Dns2.isEmpty())
            APlaca.Dns << ANova.Dns2;
        return APlaca;
    }
};

/// @brief The home network's answers after a change: the router or one DNS server may be
/// silent, and the internet step can be held at its gate.
class TSondasAssistente final : public ISondas
{
public:
    // Atomic because the test flips these flags while the wizard's workers read them.
    std::atomic<bool> RoteadorMudo = false;
    std::atomic<bool> Dns2Mudo = false;
    TPortao PortaoInternet;

    TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempo, uint8_t ATtl) override
    {
        // The gate is passed before the mute checks, so a held internet echo waits here and then
        // answers normally.
        if (AIP == QLatin1String(IPInternetPrimario))
            PortaoInternet.Passar();
        // Only the home router's address goes silent; other echoes get the healthy answers.
        if (RoteadorMudo && AIP == QLatin1String("192.168.0.1"))
            return {};
        return FBase.EcoIPv4(AIP, ATempo, ATtl);
    }
    TResultadoPing EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempo, uint8_t ATtl) override
    {
        return FBase.EcoIPv6(AEndereco, ATempo, ATtl);
    }
    TEnderecoIP Resolver(const QString& AHost, TFamiliaIP AFamilia) override { return FBase.Resolver(AHost, AFamilia); }
    QString NomeDoEndereco(const TEnderecoIP& AEndereco) override { return FBase.NomeDoEndereco(AEndereco); }
    QString ObterMAC(const QString& AIP) override { return FBase.ObterMAC(AIP); }
    void ObterMACs(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                   const std::function<bool()>& ACancelado) override
    {
        FBase.ObterMACs(AIPs, AoResponder, ACancelado);
    }
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempo) override
    {
        // Only the second server that ConfigSoDns sets goes silent.
        if (Dns2Mudo && AServidor == QLatin1String("9.9.9.9"))
            return {};
        return FBase.ConsultarDns(AServidor, AHost, ATempo);
    }
    TResultadoTempo ResolverNome(const QString& AHost) override { return FBase.ResolverNome(AHost); }
    TResultadoTempo TestarHttp() override { return FBase.TestarHttp(); }

private:
    // The healthy home answers every other call falls back to.
    TSondasFotos FBase;
};

// A fixed address in Cabo's own network with its router as gateway and two hand-set DNS servers.
TConfigIP ConfigFixa()
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = QStringLiteral("192.168.0.50");
    config.Mascara = QStringLiteral("255.255.255.0");
    config.Gateway = QStringLiteral("192.168.0.1");
    config.DnsAutomatico = false;
    config.Dns1 = QStringLiteral("8.8.8.8");
    config.Dns2 = QStringLiteral("8.8.4.4");
    return config;
}

// Automatic address with hand-set DNS; its second server is the one Dns2Mudo can silence.
TConfigIP ConfigSoDns()
{
    TConfigIP config = TConfigIP::Automatica();
    config.DnsAutomatico = false;
    config.Dns1 = QStringLiteral("1.1.1.1");
    config.Dns2 = QStringLiteral("9.9.9.9");
    return config;
}

/// The apply wizard in every phase it shows: the review (a fixed address, and the DNS
/// only), the apply waiting for permission, the check under way, a working result with
/// the profile saved, the undo, a router that no longer answers, a silent secondary DNS,
/// the permission refused, a change the system refused, and the adapter gone afterwards.
bool FotografarAssistente(TFotografo& AFotografo, const QString& AArquivos, bool AEscuro, const QString& ASufixo)
{
    DefinirPaleta(AEscuro);
    DefinirModoEscuroApp(AEscuro);
    // Cabo, the first home adapter, is the one every wizard run changes.
    const TAdaptador placa = AdaptadoresDaCasa().at(0);
    auto inventario = std::make_shared<TInventarioAssistente>();
    auto sondas = std::make_shared<TSondasAssistente>();
    // Both services are replaced by the made-up ones for this section; a plain inventory and
    // healthy probes are put back at its end.
    TServico<IInventarioAdaptadores>::Instalar(inventario);
    TServico<ISondas>::Instalar(sondas);
    TContexto contexto(QDir(AArquivos).filePath(QStringLiteral("assistente-%1.ini").arg(ASufixo)));
    contexto.Perfis =
        std::make_unique<TRepositorioPerfis>(QDir(AArquivos).filePath(QStringLiteral("assistente-%1.sdb").arg(ASufixo)));
    contexto.DefinirAdaptadores(AdaptadoresDaCasa(), placa.Nome);
    // Shared so the apply callback below keeps it alive for as long as the wizard's worker holds
    // that callback.
    auto aplicacao = std::make_shared<TAplicacaoFotos>();
    aplicacao->Inventario = inventario;
    aplicacao->Inicial = placa;

    bool ok = true;
    // Opens a new wizard for one configuration after resetting the inventory to the original
    // adapter, so a change or a vanished adapter from an earlier run does not carry over. The
    // window is returned in a unique_ptr and is destroyed when the caller's block ends.
    const auto abrir = [&](const TConfigIP& ANova, const QString& APerfil, bool AApenasDns) {
        inventario->Definir(placa);
        // A short adapter wait, 10 ms steps and 2000 ms at most, keeps each run quick.
        TEsperaAdaptador espera;
        espera.IntervaloMs = 10;
        espera.LimiteMs = 2000;
        // The apply callback ignores its first argument and hands the configuration to the made-up
        // apply on whatever thread the wizard calls it from.
        auto janela = std::make_unique<TFAplicar>(
            nullptr, contexto, placa, ANova, APerfil, AApenasDns,
            [aplicacao](const QString&, const TConfigIP& AConfig, bool ADns) { return aplicacao->Executar(AConfig, ADns); },
            espera);
        janela->show();
        Esperar(30);
        return janela;
    };
    const auto foto = [&](TFAplicar& AJanela, const char* ANome) {
        Esperar(30);
        AFotografo.Salvar(AJanela.grab(), QStringLiteral("assistente-%1-%2").arg(QLatin1String(ANome), ASufixo));
    };
    const auto clicar = [](TFAplicar& AJanela, const char* ABotao) {
        AJanela.findChild<TUIBotao*>(QLatin1String(ABotao))->Clicar();
    };
    // A phase not reached within AguardarAte's limit is reported and recorded, but the section
    // goes on so the remaining pictures are still taken.
    const auto aguardar = [&](const std::function<bool()>& ACondicao, const char* AOQue) {
        if (AguardarAte(ACondicao))
            return;
        std::fprintf(stderr, "o assistente não chegou a: %s\n", AOQue);
        ok = false;
    };
    const auto fase = [&](TFAplicar& AJanela, TFaseAplicar AFase) {
        aguardar([&] { return AJanela.Fase() == AFase; }, "uma fase");
    };

    {
        // The first run follows one apply through every phase, holding it at a gate whenever the
        // picture must show exactly that phase.
        auto janela = abrir(ConfigFixa(), QStringLiteral("Escritório"), false);
        foto(*janela, "revisar");
        // Closed before the click, so the apply stops at its gate and the "aplicando" picture is
        // taken while it waits.
        aplicacao->Portao.Fechar();
        clicar(*janela, "botaoPrincipal");
        aguardar([&] { return aplicacao->Portao.AlguemEsperando(); }, "a aplicação");
        foto(*janela, "aplicando");
        // The internet gate is closed before the apply gate opens, so the check cannot get past
        // the internet step before the "verificando" picture.
        sondas->PortaoInternet.Fechar();
        aplicacao->Portao.Abrir();
        aguardar([&] { return sondas->PortaoInternet.AlguemEsperando(); }, "o teste da internet");
        foto(*janela, "verificando");
        sondas->PortaoInternet.Abrir();
        fase(*janela, faConcluido);
        foto(*janela, "concluido");
        // The undo is photographed once the wizard is in faConcluido again.
        clicar(*janela, "botaoDesfazer");
        fase(*janela, faConcluido);
        foto(*janela, "desfeito");
    }
    {
        // The router falls silent before the wizard opens and is restored once the picture is
        // taken.
        sondas->RoteadorMudo = true;
        auto janela = abrir(ConfigFixa(), {}, false);
        clicar(*janela, "botaoPrincipal");
        fase(*janela, faConcluido);
        foto(*janela, "problema");
        sondas->RoteadorMudo = false;
    }
    {
        // The apply succeeds but keeps the old DNS servers, so the check finds them unchanged.
        aplicacao->DnsNaoMuda = true;
        auto janela = abrir(ConfigFixa(), {}, false);
        clicar(*janela, "botaoPrincipal");
        fase(*janela, faConcluido);
        foto(*janela, "dns-nao-assumido");
        aplicacao->DnsNaoMuda = false;
    }
    {
        // A DHCP client alone writes the resolver file: the servers last until its next lease.
        TSistemaRede sistema;
        sistema.Interface = QStringLiteral("eth0");
        sistema.TemDhclient = true;
        sistema.ResolvConfArquivo = true;
        TServico<IDescricaoRede>::Instalar(std::make_shared<TDescricaoFixa>(sistema));
        auto janela = abrir(ConfigSoDns(), {}, true);
        clicar(*janela, "botaoPrincipal");
        fase(*janela, faConcluido);
        foto(*janela, "dns-passageiro");
        TServico<IDescricaoRede>::Instalar(nullptr);
    }
    {
        sondas->Dns2Mudo = true;
        // The DNS-only configuration is reviewed first, then applied with its second server
        // silent.
        auto janela = abrir(ConfigSoDns(), {}, true);
        foto(*janela, "revisar-dns");
        clicar(*janela, "botaoPrincipal");
        fase(*janela, faConcluido);
        foto(*janela, "dns-secundario");
        sondas->Dns2Mudo = false;
    }
    // Sets a failing answer under the apply's lock, then runs one apply to faErro and photographs
    // it. The answer stays in place until the next run replaces it.
    const auto falha = [&](const TResultadoAplicar& AResposta, const char* ANome) {
        {
            std::lock_guard trava(aplicacao->Trava);
            aplicacao->Resposta = AResposta;
        }
        auto janela = abrir(ConfigFixa(), QStringLiteral("Casa"), false);
        clicar(*janela, "botaoPrincipal");
        fase(*janela, faErro);
        foto(*janela, ANome);
    };
    // The three failing answers differ in their flags and error text; the third also carries
    // CodigoRoteiroRecusado.
    falha({false, true, {}}, "sem-permissao");
    falha({false, false,
           QStringLiteral("Error: Connection activation failed: IP configuration could not be reserved "
                          "(no available address, timeout, etc.).")},
          "erro");
    falha({false, false, QStringLiteral("linha 2: lo não é uma placa de rede listada"), CodigoRoteiroRecusado},
          "roteiro-recusado");
    {
        // The answer that comes after the user stopped waiting changes nothing here.
        {
            // A failing answer is set so that, when the held apply finally returns, it changes
            // nothing in the inventory.
            std::lock_guard trava(aplicacao->Trava);
            aplicacao->Resposta = {false, true, {}};
        }
        auto janela = abrir(ConfigFixa(), {}, false);
        aplicacao->Portao.Fechar();
        clicar(*janela, "botaoPrincipal");
        // The secondary button is pressed only once the apply is held, so the wizard stops waiting
        // while the work is still pending.
        aguardar([&] { return aplicacao->Portao.AlguemEsperando(); }, "a aplicação");
        clicar(*janela, "botaoSecundario");
        fase(*janela, faErro);
        foto(*janela, "parou-de-esperar");
        // The gate is then opened and the worker awaited, so it has left before this wizard is
        // destroyed and the next run starts.
        aplicacao->Portao.Abrir();
        aguardar([&] { return !aplicacao->Portao.AlguemEsperando(); }, "o fim da aplicação");
    }
    {
        {
            std::lock_guard trava(aplicacao->Trava);
            aplicacao->Resposta = {true, false, {}};
            // PlacaSome is set under the lock and stays set; this is the last run of the section.
            aplicacao->PlacaSome = true;
        }
        auto janela = abrir(ConfigFixa(), {}, false);
        clicar(*janela, "botaoPrincipal");
        fase(*janela, faConcluido);
        foto(*janela, "placa-sumiu");
    }

    // Restores a home inventory and healthy probes for later sections; the result is false if any
    // phase was not reached.
    auto inventarioDaCasa = std::make_shared<TInventarioFalso>();
    inventarioDaCasa->Lista = AdaptadoresDaCasa();
    inventarioDaCasa->Rota = QStringLiteral("Cabo");
    TServico<IInventarioAdaptadores>::Instalar(inventarioDaCasa);
    TServico<ISondas>::Instalar(std::make_shared<TSondasFotos>());
    return ok;
}

/// A device of the home network seen by the finder's sweep.
struct TAparelhoDaCasa
{
    // The number after the third dot of the device's address in the home /24.
    int Final;
    const char* MAC;
    // Reverse name; empty when the device has none.
    const char* Nome;
};

// Ten devices, the router among them; every other ending in the sweep is a free address.
constexpr std::array<TAparelhoDaCasa, 10> AparelhosDaCasa{{
    {1, "3C:84:6A:12:9E:01", ""},
    {3, "F4:39:09:5A:11:C2", "impressora-sala"},
    {8, "A8:23:FE:40:7B:19", "tv-sala"},
    {15, "DC:A6:32:8B:02:5E", "raspberrypi"},
    {27, "5C:E9:1E:33:A0:44", ""},
    {42, "B8:27:EB:71:C9:08", "celular-ana"},
    {64, "00:11:32:AF:5D:70", "nas"},
    {110, "90:E2:BA:06:4C:21", ""},
    {150, "F0:18:98:7E:22:9A", "notebook-joao"},
    {200, "AC:84:C6:0D:13:B7", "camera-portao"},
}};

// Linear search by address ending; returns a pointer into the constant table, or nullptr for a
// free address.
const TAparelhoDaCasa* AparelhoNoFinal(int AFinal)
{
    for (const TAparelhoDaCasa& aparelho : AparelhosDaCasa)
        if (aparelho.Final == AFinal)
            return &aparelho;
    return nullptr;
}

/// @brief The neighbour answers of the home /24 for the finder: the devices answer at once,
/// then the free addresses settle in address order; the gate can hold the upper half.
class TSondasVarredura final : public ISondas
{
public:
    // Closed by the test to hold the sweep at ending 128.
    TPortao Portao;

    // Answers in two passes so the device list fills first: every device in the list answers with
    // its MAC, then the free addresses answer empty in list order.
    void ObterMACs(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                   const std::function<bool()>& ACancelado) override
    {
        for (const QString& ip : AIPs)
            if (const TAparelhoDaCasa* aparelho = AparelhoNoFinal(Final(ip)))
                AoResponder(ip, QLatin1String(aparelho->MAC));
        for (const QString& ip : AIPs)
        {
            // The second pass stops at ending 128 until the gate opens or the sweep is cancelled,
            // leaving the upper half unanswered.
            if (Final(ip) == 128)
                Portao.Passar(ACancelado);
            // Checked after the gate too, so a sweep cancelled while held stops there.
            if (ACancelado())
                return;
            if (!AparelhoNoFinal(Final(ip)))
                AoResponder(ip, {});
        }
    }
    // Any host resolves to itself, so a reverse lookup gets back the same text and NomeDoEndereco
    // can find the device by its ending.
    TEnderecoIP Resolver(const QString& AHost, TFamiliaIP) override
    {
        TEnderecoIP endereco;
        endereco.Valido = true;
        endereco.Texto = AHost;
        endereco.Tamanho = 16;
        return endereco;
    }
    QString NomeDoEndereco(const TEnderecoIP& AEndereco) override
    {
        const TAparelhoDaCasa* aparelho = AparelhoNoFinal(Final(AEndereco.Texto));
        // Devices with an empty name and free addresses come back without a name.
        return aparelho ? QLatin1String(aparelho->Nome) : QString();
    }
    TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempo, uint8_t ATtl) override
    {
        return FBase.EcoIPv4(AIP, ATempo, ATtl);
    }
    TResultadoPing EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempo, uint8_t ATtl) override
    {
        return FBase.EcoIPv6(AEndereco, ATempo, ATtl);
    }
    QString ObterMAC(const QString& AIP) override { return FBase.ObterMAC(AIP); }
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempo) override
    {
        return FBase.ConsultarDns(AServidor, AHost, ATempo);
    }
    TResultadoTempo ResolverNome(const QString& AHost) override { return FBase.ResolverNome(AHost); }
    TResultadoTempo TestarHttp() override { return FBase.TestarHttp(); }

private:
    // The text after the third dot as a number: an address ending in .128 gives 128; text that is
    // not a number gives 0.
    static int Final(const QString& AIP) { return AIP.section(u'.', 3).toInt(); }

    TSondasFotos FBase;
};

/// The free-address finder halfway through its sweep (every device found, the upper half
/// of the addresses still unanswered) and when it is done, with its suggestion.
bool FotografarLocalizador(TFotografo& AFotografo, bool AEscuro, const QString& ASufixo)
{
    DefinirPaleta(AEscuro);
    DefinirModoEscuroApp(AEscuro);
    auto sondas = std::make_shared<TSondasVarredura>();
    TServico<ISondas>::Instalar(sondas);
    // Closed before the finder opens, so its sweep stops at ending 128.
    sondas->Portao.Fechar();
    bool ok = true;
    {
        // The finder is opened for Cabo, the first home adapter.
        TFSugerirIP janela(AdaptadoresDaCasa().at(0));
        janela.show();
        const auto foto = [&](const char* ANome) {
            Esperar(30);
            AFotografo.Salvar(janela.grab(), QStringLiteral("localizador-%1-%2").arg(QLatin1String(ANome), ASufixo));
        };
        auto* barra = janela.findChild<TUIBarraProgresso*>(QStringLiteral("barraVarredura"));
        auto* tabela = janela.findChild<TUITabela*>(QStringLiteral("tabelaAparelhos"));
        // The lower half settled and every device listed, names included.
        ok = AguardarAte([&] {
            return sondas->Portao.AlguemEsperando() && barra->Posicao() >= 127 &&
                   tabela->Count() == static_cast<int>(AparelhosDaCasa.size()) + 1;
        });
        foto("varrendo");
        // Opened so the sweep can finish; the Varrer button becoming enabled again marks the end.
        sondas->Portao.Abrir();
        auto* varrer = janela.findChild<TUIBotao*>(QStringLiteral("botaoVarrer"));
        // The && ok keeps a failure of the first wait.
        ok = AguardarAte([&] { return varrer->isEnabled(); }) && ok;
        foto("concluido");
        // The keyboard on a free cell of the map, a few steps from the proposed one.
        janela.activateWindow();
        auto* mapa = janela.findChild<TUIMapaSubrede*>(QStringLiteral("mapaSubrede"));
        mapa->setFocus(Qt::TabFocusReason);
        // Up then Left move the map's keyboard cell away from the proposed address before the
        // picture.
        QTest::keyClick(mapa, Qt::Key_Up);
        QTest::keyClick(mapa, Qt::Key_Left);
        AFotografo.Salvar(janela.grab(), QStringLiteral("foco-mapa-") + ASufixo);
    }
    if (!ok)
        std::fprintf(stderr, "o localizador não chegou à fase esperada\n");
    // Opened again in case a wait timed out with the gate still closed, so no worker stays
    // blocked.
    sondas->Portao.Abrir();
    // The finder's thread pool, when it exists, is waited for so no sweep still calls these probes
    // after they are replaced.
    if (auto* pool = qApp->findChild<QThreadPool*>(QStringLiteral("poolDoLocalizador")))
        pool->waitForDone();
    TServico<ISondas>::Instalar(std::make_shared<TSondasFotos>());
    return ok;
}

} // namespace

/// @brief The home network's answers with one DNS server that never answers; the DNS
/// answers can be held back.
class TSondasServidorMorto final : public TSondasFotos
{
public:
    // This server never answers, held or not.
    static inline const QString Morto = QStringLiteral("84.200.69.80");

    // Holding blocks every DNS query until released; release wakes them all.
    void Segurar(bool ASegurar)
    {
        std::lock_guard trava(FTrava);
        FSegurando = ASegurar;
        FCondicao.notify_all();
    }

    TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempo) override
    {
        // The lock stays held until the answer is built, so queries are answered one at a time,
        // and while FSegurando is set each one waits with no time limit.
        std::unique_lock trava(FTrava);
        FCondicao.wait(trava, [this] { return !FSegurando; });
        return AServidor == Morto ? TResultadoTempo{} : TSondasFotos::ConsultarDns(AServidor, AHost, ATempo);
    }

private:
    std::mutex FTrava;
    std::condition_variable FCondicao;
    bool FSegurando = false;
};

/// The DNS page on its own, in Portuguese and in English: measuring, measured with one
/// server that never answers, and without an adapter.
void FotografarDns(TFotografo& AFotografo, const QString& AArquivos, bool AEscuro, const QString& ASufixo)
{
    DefinirPaleta(AEscuro);
    DefinirModoEscuroApp(AEscuro);
    const auto sondas = std::make_shared<TSondasServidorMorto>();
    TServico<ISondas>::Instalar(sondas);
    // Two passes: the default language with the plain theme suffix, then English with "en-" before
    // it.
    for (const QString& idioma : {QString(), QStringLiteral("en")})
    {
        // A fresh lexicon for each pass, extended with the language file when one is named, and
        // installed as the texts every screen reads.
        auto lexico = std::make_shared<TLexico>(TLexico::DoPrograma());
        if (!idioma.isEmpty())
            lexico->CarregarIdioma(QStringLiteral(TALVANE_FONTES "/LANGS/%1.lng").arg(idioma));
        IniciarTextos(lexico);
        // The English light pass, for example, writes dns-medindo-en-claro.png.
        const QString sufixo = idioma.isEmpty() ? ASufixo : idioma + u'-' + ASufixo;

        TContexto contexto(QDir(AArquivos).filePath(QStringLiteral("dns-%1.ini").arg(sufixo)));
        // Wi-Fi has its DNS fixed by hand to CloudFlare.
        contexto.DefinirAdaptadores(AdaptadoresDaCasa(), QStringLiteral("Wi-Fi"));
        TUIPainel janela;
        janela.DefinirColor(CorFundo);
        AplicarTemaForm(&janela);
        janela.resize(1100, 900);
        janela.show();
        TPaginaDns pagina(contexto);
        pagina.Montar(&janela);
        // Held before AoMostrar so the measurement started there cannot finish before the
        // "medindo" picture.
        sondas->Segurar(true);
        pagina.AoMostrar();
        const auto foto = [&](const char* AEstado) {
            AFotografo.Salvar(janela.grab(), QStringLiteral("dns-%1-%2").arg(QLatin1String(AEstado), sufixo));
        };
        Esperar(100);
        foto("medindo");
        sondas->Segurar(false);
        // Once released, the measurements run out on the global thread pool; waiting for it, then
        // for 100 ms of events, lets their results reach the page before "medido".
        QThreadPool::globalInstance()->waitForDone();
        Esperar(100);
        foto("medido");

        contexto.DefinirAdaptadores({}, {});
        // The page is told explicitly that the adapters changed, then its work is awaited as
        // before.
        pagina.AoMudarAdaptador();
        QThreadPool::globalInstance()->waitForDone();
        Esperar(100);
        foto("sem-placa");
        // The keyboard's focus ring on the page's list, on its chosen row; and on the list on its
        // own before any row is chosen (the page always chooses one, the control starts without).
        if (idioma.isEmpty())
        {
            // The rows come from the measured page's list, so the standalone list needs at least
            // four of them.
            const auto* daPagina = janela.findChild<TUIListaDns*>(QStringLiteral("listaDns"));
            TUIPainel fundo;
            fundo.DefinirColor(CorFundo);
            AplicarTemaForm(&fundo);
            // A 1000 px wide background with a 24 px margin each side leaves the 952 px given to
            // the list.
            fundo.resize(1000, 300);
            auto* lista = new TUIListaDns(&fundo);
            lista->DefinirCabecalho(QStringLiteral("Servidor"), QStringLiteral("Velocidade nesta rede"),
                                    QStringLiteral("Destaque"));
            lista->DefinirLinhas({daPagina->Linhas().begin(), daPagina->Linhas().begin() + 4});
            lista->AjustarAltura();
            lista->setGeometry(24, 24, 952, lista->height());
            fundo.show();
            fundo.activateWindow();
            lista->setFocus(Qt::TabFocusReason);
            Esperar(50);
            AFotografo.Salvar(fundo.grab(), QStringLiteral("foco-lista-dns-sem-escolha-") + ASufixo);
            fundo.hide();
            janela.activateWindow();
            janela.findChild<TUIListaDns*>(QStringLiteral("listaDns"))->setFocus(Qt::TabFocusReason);
            Esperar(50);
            AFotografo.Salvar(janela.grab(), QStringLiteral("foco-lista-dns-") + ASufixo);
        }
        janela.hide();
    }
    // Restores the program's own lexicon and the healthy probes for the sections that follow.
    IniciarTextos(std::make_shared<TLexico>(TLexico::DoPrograma()));
    TServico<ISondas>::Instalar(std::make_shared<TSondasFotos>());
}

/// The application's icon at the sizes the desktop asks most (pixel for pixel, as the
/// renderings are built), on a light and a dark background, each beside the name and the
/// comment of the menu entry the way a desktop menu lists them.
void FotografarIcone(TFotografo& AFotografo)
{
    // Icon sizes drawn side by side, smallest first.
    const QList<int> lados{16, 32, 48, 256};
    const struct
    {
        const char* Nome;
        QColor Fundo;
        QColor Texto;
        QColor Secundario;
    } fundos[] = {{"claro", QColor(0xF3, 0xF3, 0xF3), QColor(0x1B, 0x1B, 0x1B), QColor(0x5F, 0x5F, 0x5F)},
                  {"escuro", QColor(0x20, 0x20, 0x20), QColor(0xF2, 0xF2, 0xF2), QColor(0xA8, 0xA8, 0xA8)}};
    constexpr int Margem = 24;
    constexpr int Largura = 760;
    // Each band is 24 + 256 + 28 + 72 + 24 = 404 px tall: margin, the largest icon, its label, the
    // menu entry, margin; the picture stacks a light and a dark band, 808 px in all.
    constexpr int Altura = Margem + 256 + 28 + 72 + Margem;
    // A new pixmap has undefined contents, but the two band fills below cover all of it.
    QPixmap quadro(Largura, Altura * 2);
    QPainter pintor(&quadro);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < 2; ++i)
    {
        const auto& fundo = fundos[i];
        const int topo = i * Altura;
        pintor.fillRect(0, topo, Largura, Altura, fundo.Fundo);
        int x = Margem;
        for (int lado : lados)
        {
            // Icons share a bottom edge at topo + 24 + 256, so a 16 px icon starts 240 px lower
            // than the 256 px one.
            const int y = topo + Margem + 256 - lado;
            // A device pixel ratio of 1.0 asks for the pixmap at exactly that many pixels.
            pintor.drawPixmap(x, y, IconeDoAplicativo().pixmap(QSize(lado, lado), 1.0));
            pintor.setPen(fundo.Secundario);
            pintor.setFont(FonteTexto(12));
            // The size label sits centred under its icon, in a box 20 px wider on each side.
            pintor.drawText(QRect(x - 20, topo + Margem + 256 + 4, lado + 40, 20), Qt::AlignHCenter | Qt::AlignTop,
                            QStringLiteral("%1 px").arg(lado));
            // Icons are spaced 48 px apart, so they start at x = 24, 88, 168 and 264.
            x += lado + 48;
        }
        // The menu entry: icon, name and comment, as a launcher lists an application.
        const int linha = topo + Margem + 256 + 28 + 12;
        pintor.drawPixmap(Margem, linha, IconeDoAplicativo().pixmap(QSize(48, 48), 1.0));
        pintor.setPen(fundo.Texto);
        pintor.setFont(FonteTexto(15, efNegrito));
        pintor.drawText(QRect(Margem + 60, linha + 2, 600, 22), Qt::AlignLeft | Qt::AlignVCenter,
                        Traduzir(QStringLiteral("Talvane")));
        pintor.setPen(fundo.Secundario);
        pintor.setFont(FonteTexto(13));
        pintor.drawText(QRect(Margem + 60, linha + 26, 600, 20), Qt::AlignLeft | Qt::AlignVCenter,
                        Traduzir(QStringLiteral("IP, DNS, perfis e diagnóstico da sua rede")));
    }
    // Painting ends before the pixmap is saved.
    pintor.end();
    AFotografo.Salvar(quadro, QStringLiteral("icone"));
}

/// The profiles page on its own with no, one and seven profiles, narrow and wide; the
/// profile editor new, editing, duplicating and with a validation message; the import's
/// success and error messages.
void FotografarPerfis(TFotografo& AFotografo, const QString& AArquivos, bool AEscuro, const QString& ASufixo)
{
    DefinirPaleta(AEscuro);
    DefinirModoEscuroApp(AEscuro);
    TContexto contexto(QDir(AArquivos).filePath(QStringLiteral("perfis-%1.ini").arg(ASufixo)));
    const QString banco = QDir(AArquivos).filePath(QStringLiteral("perfis-%1.sdb").arg(ASufixo));
    contexto.Perfis = std::make_unique<TRepositorioPerfis>(banco);
    // Cabo takes its address from the router: the default card is the one in use.
    contexto.DefinirAdaptadores(AdaptadoresDaCasa(), QStringLiteral("Cabo"));
    TJanelaFalsa principal;
    contexto.DefinirJanela(principal);

    TUIPainel janela;
    janela.DefinirColor(CorFundo);
    AplicarTemaForm(&janela);
    // For each picture the page is rebuilt at 560 and at 1100 px wide, so each width lays out from
    // scratch.
    const auto fotoPagina = [&](const QString& ANome) {
        for (const auto& [largura, nome] : {std::pair{560, "estreita"}, std::pair{1100, "larga"}})
        {
            janela.resize(largura, 900);
            janela.show();
            TPaginaPerfis pagina(contexto);
            pagina.Montar(&janela);
            pagina.AoMostrar();
            Esperar(60);
            AFotografo.Salvar(janela.grab(), QStringLiteral("perfis-%1-%2-%3").arg(ANome, QLatin1String(nome), ASufixo));
        }
    };
    // No profiles saved yet.
    fotoPagina(QStringLiteral("0"));

    TPerfil escritorio;
    escritorio.Nome = QStringLiteral("Escritório");
    escritorio.Icone = QStringLiteral("trabalho");
    escritorio.Config.Modo = miManual;
    escritorio.Config.IP = QStringLiteral("192.168.0.20");
    escritorio.Config.Mascara = QStringLiteral("255.255.255.0");
    escritorio.Config.Gateway = QStringLiteral("192.168.0.1");
    escritorio.Config.DnsAutomatico = false;
    escritorio.Config.Dns1 = QStringLiteral("1.1.1.1");
    escritorio.Config.Dns2 = QStringLiteral("1.0.0.1");
    // Marked as used two days before the run, relative to the current time.
    escritorio.UltimoUso = QDateTime::currentDateTime().addDays(-2);
    contexto.Perfis->Salvar(escritorio);
    fotoPagina(QStringLiteral("1"));

    // SalvarPerfis and the three entries below add to the profile already saved.
    SalvarPerfis(contexto);
    const struct
    {
        const char* Nome;
        const char* Icone;
        const char* IP;
        const char* Gateway;
    } outros[] = {{"Escola das crianças com um nome bem comprido", "escola", "10.20.30.40", ""},
                  {"Viagem", "viagem", "", ""},
                  {"Laboratório", "estrela", "172.16.5.9", "172.16.5.1"}};
    for (const auto& outro : outros)
    {
        TPerfil perfil;
        perfil.Nome = QString::fromUtf8(outro.Nome);
        perfil.Icone = QLatin1String(outro.Icone);
        // An empty IP leaves the profile's default configuration; only entries with an address
        // become manual.
        if (*outro.IP)
        {
            perfil.Config.Modo = miManual;
            perfil.Config.IP = QLatin1String(outro.IP);
            perfil.Config.Mascara = QStringLiteral("255.255.255.0");
            perfil.Config.Gateway = QLatin1String(outro.Gateway);
        }
        contexto.Perfis->Salvar(perfil);
    }
    // "Casa" takes everything from the router, as Cabo does now: it is the card in use.
    contexto.Perfis->MarcarUso(QStringLiteral("Casa"));
    fotoPagina(QStringLiteral("7"));

    // Opens the profile editor over the panel. With no profile it is a new one; editing also
    // records the original name; duplicating fills in a copy's name and records none. AAntes can
    // change the form before the modal picture.
    const auto fotoEditor = [&](const TPerfil* APerfil, bool ADuplicar, const QString& ANome,
                                const std::function<void(TFPerfilEditor&)>& AAntes) {
        TFPerfilEditor editor(contexto, &janela);
        if (APerfil)
        {
            editor.Carregar(*APerfil);
            if (ADuplicar)
            {
                editor.findChild<QLineEdit*>(QStringLiteral("edtNome"))->setText(NomeDaCopia(APerfil->Nome));
                editor.setWindowTitle(Traduzir(QStringLiteral("Duplicar perfil")));
            }
            else
            {
                editor.DefinirNomeOriginal(APerfil->Nome);
                editor.setWindowTitle(Preencher(Traduzir(QStringLiteral("Editar perfil — %s")), {APerfil->Nome}));
            }
        }
        else
            editor.setWindowTitle(Traduzir(QStringLiteral("Novo perfil")));
        if (AAntes)
            AAntes(editor);
        AFotografo.ModalSobre(janela, editor, QStringLiteral("editor-perfil-%1-%2").arg(ANome, ASufixo));
    };
    janela.resize(1100, 900);
    fotoEditor(nullptr, false, QStringLiteral("novo"), {});
    fotoEditor(&escritorio, false, QStringLiteral("editar"), {});
    fotoEditor(&escritorio, true, QStringLiteral("duplicar"), {});
    // A gateway in another network, then Save, so the editor shows its validation message.
    fotoEditor(&escritorio, false, QStringLiteral("erro"), [](TFPerfilEditor& AEditor) {
        AEditor.findChild<QLineEdit*>(QStringLiteral("edtGateway"))->setText(QStringLiteral("192.168.1.1"));
        AEditor.findChild<TUIBotao*>(QStringLiteral("botaoSalvar"))->Clicar();
    });
    // A new profile with the last DNS entry chosen and one server typed.
    fotoEditor(nullptr, false, QStringLiteral("personalizado"), [](TFPerfilEditor& AEditor) {
        auto* dns = AEditor.findChild<QComboBox*>(QStringLiteral("cbbDns"));
        dns->setCurrentIndex(dns->count() - 1);
        AEditor.findChild<QLineEdit*>(QStringLiteral("edtDns1"))->setText(QStringLiteral("9.9.9.9"));
    });

    // The import's success message with a count of 3 filled in.
    TViewMensagens importou(Textos().Titulo,
                            Preencher(Traduzir(QStringLiteral("%d perfil(is) importado(s).")), {QStringLiteral("3")}),
                            TMsgTipo::Informacao, {mbOk}, &janela);
    AFotografo.ModalSobre(janela, importou, QStringLiteral("perfis-importados-") + ASufixo);
    // A file that is not valid JSON, written so that Importar fails on it.
    const QString ruim = QDir(AArquivos).filePath(QStringLiteral("perfis-ruim.json"));
    {
        QFile arquivo(ruim);
        if (arquivo.open(QIODevice::WriteOnly))
            arquivo.write("{ isto não é json");
    }
    QString mensagem;
    // The exception's text becomes the error message; if Importar returns normally the box is
    // shown with an empty text.
    try
    {
        contexto.Perfis->Importar(ruim);
    }
    catch (const std::exception& AErro)
    {
        mensagem = QString::fromUtf8(AErro.what());
    }
    TViewMensagens falhou(Textos().Titulo, mensagem, TMsgTipo::Erro, {mbOk}, &janela);
    AFotografo.ModalSobre(janela, falhou, QStringLiteral("perfis-importar-erro-") + ASufixo);
    janela.hide();
}

/// @brief The home network with one link broken on demand, for the diagnostics page.
class TSondasDiagnostico final : public TSondasFotos
{
public:
    // Which link fails; sfNenhuma leaves every answer healthy.
    enum TFalha
    {
        sfNenhuma,
        sfRoteador,
        sfInternet,
        sfNomes
    };
    // Atomic because the test switches it while the page's workers read it.
    std::atomic<TFalha> Falha = sfNenhuma;
    /// Echoes answer as a busy line does: times that wander, a spike, now and then a loss.
    std::atomic<bool> PingInstavel = false;
    /// The route's fourth hop waits while this is set.
    std::atomic<bool> SegurarSalto = false;

    TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempo, uint8_t ATtl) override
    {
        // An echo with less than the default TTL is a route probe and answers as a hop.
        if (ATtl < TtlPadrao)
            return Salto(AIP, ATtl);
        // Unstable mode ignores Falha. With n counting the echoes, every ninth is lost, every
        // thirteenth that is not lost takes 74 ms, and the rest take 12 + 7n % 15 ms, so the first
        // three take 19, 26 and 18 ms.
        if (PingInstavel)
        {
            const int n = ++FEcos;
            if (n % 9 == 0)
                return {};
            TResultadoPing eco = TSondasFotos::EcoIPv4(AIP, ATempo, ATtl);
            eco.TempoMs = n % 13 == 0 ? 74 : 12 + (n * 7) % 15;
            return eco;
        }
        // Router failure silences only the router, internet failure every other address.
        const bool roteador = AIP == QLatin1String("192.168.0.1");
        if ((Falha == sfRoteador && roteador) || (Falha == sfInternet && !roteador))
            return {};
        return TSondasFotos::EcoIPv4(AIP, ATempo, ATtl);
    }
    QString ObterMAC(const QString& AIP) override
    {
        // With the router down no address reports a MAC.
        return Falha == sfRoteador ? QString() : TSondasFotos::ObterMAC(AIP);
    }
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempo) override
    {
        return Falha == sfNomes ? TResultadoTempo{} : TSondasFotos::ConsultarDns(AServidor, AHost, ATempo);
    }
    TResultadoTempo ResolverNome(const QString& AHost) override
    {
        return Falha == sfNomes ? TResultadoTempo{} : TSondasFotos::ResolverNome(AHost);
    }
    TResultadoTempo TestarHttp() override
    {
        return Falha == sfInternet ? TResultadoTempo{} : TSondasFotos::TestarHttp();
    }
    TEnderecoIP Resolver(const QString& AHost, TFamiliaIP AFamilia) override
    {
        // This name does not resolve, so a route to it cannot start.
        if (AHost == QLatin1String("nada.invalid"))
            return {};
        TEnderecoIP endereco = TSondasFotos::Resolver(AHost, AFamilia);
        // A typed address stands for itself, so that reverse names find their router.
        static const QRegularExpression ipv4(QStringLiteral(R"(^\d+\.\d+\.\d+\.\d+$)"));
        if (!endereco.IPv6 && ipv4.match(AHost).hasMatch())
            endereco.Texto = AHost;
        return endereco;
    }
    // Reverse names exist only for the home router and one backbone hop.
    QString NomeDoEndereco(const TEnderecoIP& AEndereco) override
    {
        if (AEndereco.Texto == QLatin1String("192.168.0.1"))
            return QStringLiteral("roteador.lan");
        if (AEndereco.Texto == QLatin1String("187.16.216.1"))
            return QStringLiteral("ae2.core1.spo.example.net");
        return {};
    }

private:
    // Home router, the provider's gateway, a silent router, the backbone, the target.
    TResultadoPing Salto(const QString& AAlvo, int ATtl)
    {
        // While SegurarSalto is set the fourth hop sleeps in 10 ms steps, at most 1000 of them
        // (about 10 s), checking the flag each time.
        for (int i = 0; ATtl == 4 && SegurarSalto && i < 1000; ++i)
            QThread::msleep(10);
        // Hops 1 to 4 by TTL; the empty third one is a router that does not answer.
        static const char* const Saltos[] = {"192.168.0.1", "100.64.0.1", "", "187.16.216.1"};
        TResultadoPing eco;
        // A TTL beyond 4 reaches the target itself; ATtl is expected to start at 1.
        eco.Endereco = ATtl <= 4 ? QLatin1String(Saltos[ATtl - 1]) : AAlvo;
        if (eco.Endereco.isEmpty())
            return {};
        eco.Status = ATtl <= 4 ? StatusTtlExpirou : StatusSucesso;
        eco.Ok = eco.Status == StatusSucesso;
        // Hop times: TTL 1 gives 1 ms, 2 gives 12, 4 gives 18 and the target at 5 gives 21.
        eco.TempoMs = static_cast<uint32_t>(ATtl == 1 ? 1 : 6 + ATtl * 3);
        return eco;
    }

    // Counts unstable echoes across the page's threads.
    std::atomic<int> FEcos = 0;
};

/// @brief The home inventory with traffic counters for the details tab.
class TInventarioComContadores final : public TInventarioFalso
{
public:
    // Every adapter reports the same fixed counters.
    TEstatisticasPlaca Estatisticas(uint32_t) override { return {1843200000ull, 212300000ull, 3, true}; }
};

/// Speed tests of the last weeks, oldest first; the slow ones were taken on the Wi-Fi.
void SalvarTestesDeVelocidade(TRepositorioVelocidades& AVelocidades, int AQuantos)
{
    // Tests are 13 hours apart from a fixed start. Every fourth (i % 4 == 3) is on the Wi-Fi: i =
    // 3 gives 41.5 down, 12.2 up and 31 ms; the others are on Cabo, i = 0 giving 240, 95 and 9 ms
    // and i = 1 giving 277, 108 and 10 ms.
    for (int i = 0; i < AQuantos; ++i)
    {
        TTesteVelocidade teste;
        // 3600LL keeps the product in 64 bits.
        teste.DataHora = QDateTime(QDate(2026, 1, 5), QTime(9, 0)).addSecs(3600LL * 13 * i);
        teste.Placa = i % 4 == 3 ? QStringLiteral("Wi-Fi") : QStringLiteral("Cabo");
        teste.DownloadMbps = i % 4 == 3 ? 38.5 + i % 5 : 240 + (i * 37) % 90;
        teste.UploadMbps = i % 4 == 3 ? 12.2 : 95 + (i * 13) % 30;
        teste.LatenciaMs = i % 4 == 3 ? 31 : 9 + i % 6;
        AVelocidades.Salvar(teste);
    }
}

/// Clicks AExportar as the user would, saves the report as ACaminho in the save dialog and
/// answers "no" to opening it: the HTML reports are then rendered by a browser (talvane.sh).
void ExportarPorClique(TFotografo& AFotografo, TUIBotao* AExportar, const QString& ACaminho)
{
    // The check after the click expects the export to be finished when Clicar returns, so the
    // dialogs it opens are answered from a 20 ms timer that runs inside their own event loop.
    QTimer respostas;
    respostas.setInterval(20);
    QObject::connect(&respostas, &QTimer::timeout, [&] {
        // Only the active modal window is answered: the file dialog gets the path, a box with a
        // "botaoNao" button gets No.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialogo = qobject_cast<QFileDialog*>(modal))
        {
            // While it reads the folder the dialog may put its suggested name back: the name
            // is typed, and accepted only once it is still there on the next tick.
            auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (nome && nome->text() == ACaminho)
                QMetaObject::invokeMethod(dialogo, "accept");
            else if (nome)
                nome->setText(ACaminho);
        }
        else if (modal && modal->findChild<TUIBotao*>(QStringLiteral("botaoNao")))
            modal->findChild<TUIBotao*>(QStringLiteral("botaoNao"))->Clicar();
    });
    respostas.start();
    AExportar->Clicar();
    // The report counts as written only if the file exists once the click returns; otherwise the
    // run fails.
    if (QFileInfo::exists(ACaminho))
        std::printf("%s\n", qPrintable(ACaminho));
    else
        AFotografo.Faltou(ACaminho);
}

/// The diagnostics page in every verdict, the speed tab measuring and done, the adapter's
/// details, and the speed history window empty and with 31 tests.
void FotografarDiagnostico(TFotografo& AFotografo, const QString& AArquivos, bool AEscuro, const QString& ASufixo)
{
    DefinirPaleta(AEscuro);
    DefinirModoEscuroApp(AEscuro);
    // Counters for the details tab and made-up probes with switchable faults replace the services
    // for this section.
    auto inventario = std::make_shared<TInventarioComContadores>();
    inventario->Lista = AdaptadoresDaCasa();
    inventario->Rota = QStringLiteral("Cabo");
    TServico<IInventarioAdaptadores>::Instalar(inventario);
    const auto sondas = std::make_shared<TSondasDiagnostico>();
    TServico<ISondas>::Instalar(sondas);

    TContexto contexto(QDir(AArquivos).filePath(QStringLiteral("diagnostico-%1.ini").arg(ASufixo)));
    contexto.Perfis = std::make_unique<TRepositorioPerfis>(
        QDir(AArquivos).filePath(QStringLiteral("diagnostico-%1.sdb").arg(ASufixo)));
    // Speed tests are stored through the profile repository's connection, in the same database.
    contexto.Velocidades = std::make_unique<TRepositorioVelocidades>(contexto.Perfis->Conexao());
    TJanelaFalsa principal;
    contexto.DefinirJanela(principal);

    TUIPainel janela;
    janela.DefinirColor(CorFundo);
    AplicarTemaForm(&janela);
    janela.resize(1100, 820);
    janela.show();
    // 60 ms of events before each grab so the last results are painted.
    const auto foto = [&](const QString& AEstado) {
        Esperar(60);
        AFotografo.Salvar(janela.grab(), QStringLiteral("diagnostico-%1-%2").arg(AEstado, ASufixo));
    };

    // One verdict per case: the adapter to select, the fault to switch on and an optional change
    // to the first adapter.
    struct TCaso
    {
        const char* Nome;
        QString Placa;
        TSondasDiagnostico::TFalha Falha;
        std::function<void(TAdaptador&)> Mudar;
    };
    const std::vector<TCaso> casos{
        {"funcionando", QStringLiteral("Cabo"), TSondasDiagnostico::sfNenhuma, {}},
        {"sem-ip", QStringLiteral("Cabo"), TSondasDiagnostico::sfNenhuma, [](TAdaptador& A) { A.IPs.clear(); }},
        {"desconectada", QStringLiteral("Celular"), TSondasDiagnostico::sfNenhuma, {}},
        {"roteador", QStringLiteral("Cabo"), TSondasDiagnostico::sfRoteador, {}},
        {"internet", QStringLiteral("Cabo"), TSondasDiagnostico::sfInternet, {}},
        {"nomes", QStringLiteral("Cabo"), TSondasDiagnostico::sfNomes, {}},
        {"nomes-dns-manual", QStringLiteral("Wi-Fi"), TSondasDiagnostico::sfNomes, {}},
    };
    {
        // The page is built before the adapters are set, then told they changed.
        TPaginaDiagnostico pagina(contexto);
        pagina.Montar(&janela);
        contexto.DefinirAdaptadores(AdaptadoresDaCasa(), QStringLiteral("Cabo"));
        pagina.AoMudarAdaptador();
        pagina.AoMostrar();
        foto(QStringLiteral("inicial"));
        // The results are queued: only the layout may run before the picture.
        pagina.Testar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        AFotografo.Salvar(janela.grab(), QStringLiteral("diagnostico-testando-") + ASufixo);
        // Waits for the test to end before the page is destroyed at the end of the block.
        AguardarAte([&] { return !pagina.Testando(); });
    }
    for (const TCaso& caso : casos)
    {
        // A fresh adapter list each case, so a change such as clearing Cabo's addresses lasts one
        // case only.
        TListaAdaptadores adaptadores = AdaptadoresDaCasa();
        if (caso.Mudar)
            caso.Mudar(adaptadores.front());
        contexto.DefinirAdaptadores(adaptadores, caso.Placa);
        sondas->Falha = caso.Falha;
        TPaginaDiagnostico pagina(contexto);
        pagina.Montar(&janela);
        pagina.AoMostrar();
        pagina.Testar();
        AguardarAte([&] { return !pagina.Testando(); });
        foto(QLatin1String(caso.Nome));
    }
    // Back to a healthy network with Cabo selected for the speed, ping and route pictures.
    sondas->Falha = TSondasDiagnostico::sfNenhuma;
    contexto.DefinirAdaptadores(AdaptadoresDaCasa(), QStringLiteral("Cabo"));

    // The speed test held in its download, then let go.
    SalvarTestesDeVelocidade(*contexto.Velocidades, 6);
    {
        // Shared flags: the meter may run on another thread, and the lambda holds its own copies
        // of these pointers.
        auto solto = std::make_shared<std::atomic<bool>>(false);
        auto emDownload = std::make_shared<std::atomic<bool>>(false);
        TPaginaDiagnostico pagina(contexto);
        // A made-up meter that reports latency and a download figure, then waits up to 2000 × 5 ms
        // (10 s) until released or cancelled, and returns fixed final figures.
        pagina.DefinirMedidor([solto, emDownload](TToken ACancelar, TProgressoVelocidade AProgresso) {
            AProgresso(QStringLiteral("latencia"), 0);
            AProgresso(QStringLiteral("download"), 187.4);
            *emDownload = true;
            for (int i = 0; i < 2000 && !*solto && !ACancelar->Cancelado(); ++i)
                QThread::msleep(5);
            return TResultadoVelocidade{263.8, 118.4, 11, true, {}};
        });
        pagina.Montar(&janela);
        pagina.AoMostrar();
        pagina.MedirVelocidade();
        // The picture waits until the meter has reported its download progress.
        AguardarAte([&] { return emDownload->load(); });
        foto(QStringLiteral("velocidade-medindo"));
        *solto = true;
        AguardarAte([&] { return !pagina.MedindoVelocidade(); });
        foto(QStringLiteral("velocidade-medida"));

        // The details tab shows the fixed traffic counters.
        pagina.findChild<TUIAbas*>(QStringLiteral("abas"))->DefinirIndice(TPaginaDiagnostico::abDetalhes);
        foto(QStringLiteral("detalhes"));
    }

    // The continuous ping running on a line that loses now and then, and stopped; the route
    // half-way, finished, and to a name that does not resolve.
    {
        TPaginaDiagnostico pagina(contexto);
        pagina.Montar(&janela);
        pagina.AoMostrar();
        auto* abas = pagina.findChild<TUIAbas*>(QStringLiteral("abas"));
        abas->DefinirIndice(TPaginaDiagnostico::abPing);
        foto(QStringLiteral("ping-inicial"));
        sondas->PingInstavel = true;
        // The ping timer is cut to 5 ms so the graph fills quickly.
        pagina.findChild<QTimer*>(QStringLiteral("timerPing"))->setInterval(5);
        pagina.findChild<TUIBotao*>(QStringLiteral("btnPing"))->Clicar();
        auto* grafico = pagina.findChild<TUIGraficoPing*>(QStringLiteral("graficoPing"));
        // 27 values for the running picture, then 40 before stopping, so the line includes losses
        // and 74 ms spikes.
        AguardarAte([&] { return grafico->Valores().size() >= 27; });
        foto(QStringLiteral("ping-rodando"));
        AguardarAte([&] { return grafico->Valores().size() >= 40; });
        pagina.findChild<TUIBotao*>(QStringLiteral("btnPing"))->Clicar();
        // Stopping waits for any echo still in flight before the stopped picture.
        AguardarAte([&] { return !pagina.EcoEmVoo(); });
        foto(QStringLiteral("ping-parado"));
        // The exported report, to be looked at in a browser.
        ExportarPorClique(AFotografo, pagina.findChild<TUIBotao*>(QStringLiteral("btnExportarPing")),
                          AFotografo.Caminho(QStringLiteral("relatorio-ping-%1.html").arg(ASufixo)));
        sondas->PingInstavel = false;

        abas->DefinirIndice(TPaginaDiagnostico::abRota);
        // The fourth hop is held so the route picture shows the first three hops only.
        sondas->SegurarSalto = true;
        pagina.findChild<TUIBotao*>(QStringLiteral("btnRota"))->Clicar();
        auto* tabela = pagina.findChild<TUITabela*>(QStringLiteral("tabelaRota"));
        AguardarAte([&] { return tabela->Count() >= 3; });
        foto(QStringLiteral("rota-rastreando"));
        sondas->SegurarSalto = false;
        AguardarAte([&] { return !pagina.Rastreando(); });
        foto(QStringLiteral("rota-concluida"));
        // A name the probes do not resolve, for the not-found picture.
        pagina.findChild<TUIEdit*>(QStringLiteral("edtRota"))->setText(QStringLiteral("nada.invalid"));
        pagina.findChild<TUIBotao*>(QStringLiteral("btnRota"))->Clicar();
        AguardarAte([&] { return !pagina.Rastreando(); });
        foto(QStringLiteral("rota-nao-encontrada"));
    }

    // The history is emptied for the empty-window picture, then refilled with 31 tests.
    contexto.Velocidades->Limpar();
    {
        TFHistoricoVelocidade historico(&janela, contexto);
        historico.Carregar();
        AFotografo.Janela(historico, QStringLiteral("historico-vazio-") + ASufixo);
        historico.hide();
    }
    SalvarTestesDeVelocidade(*contexto.Velocidades, 31);
    {
        TFHistoricoVelocidade historico(&janela, contexto);
        historico.Carregar();
        AFotografo.Janela(historico, QStringLiteral("historico-31-") + ASufixo);
        // This report's name has no theme suffix, so it is exported in the light run only.
        if (!AEscuro)
            ExportarPorClique(AFotografo, historico.findChild<TUIBotao*>(QStringLiteral("btnExportar")),
                              AFotografo.Caminho(QStringLiteral("relatorio-velocidade.html")));
        historico.hide();
    }
    janela.hide();
    // Healthy probes and a plain inventory go back for the following sections.
    TServico<ISondas>::Instalar(std::make_shared<TSondasFotos>());
    auto casa = std::make_shared<TInventarioFalso>();
    casa->Lista = AdaptadoresDaCasa();
    casa->Rota = QStringLiteral("Cabo");
    TServico<IInventarioAdaptadores>::Instalar(casa);
}

int main(int argc, char** argv)
{
    // Offscreen rendering by default, so no display is needed; a platform set in the environment
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvane"));
    // The Fusion style makes the pictures independent of the platform's native style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(IconeDoAplicativo());
    // The exports are answered through Qt's own file dialog, which a system's native one
    // (Windows') would replace beyond reach.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    CarregarFontes();

    // The first argument is the output folder; without it, "shots" in the current directory.
    // Settings and databases go to a temporary folder removed on exit.
    const QString pasta = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots")).absolutePath();
    QTemporaryDir arquivos;
    if (!QDir().mkpath(pasta) || !arquivos.isValid())
    {
        std::fprintf(stderr, "não foi possível criar %s\n", qPrintable(pasta));
        return 1;
    }

    // A plain home inventory and healthy probes are the starting services; the sections that
    // replace them put similar ones back.
    auto inventario = std::make_shared<TInventarioFalso>();
    inventario->Lista = AdaptadoresDaCasa();
    inventario->Rota = QStringLiteral("Cabo");
    TServico<IInventarioAdaptadores>::Instalar(inventario);
    TServico<ISondas>::Instalar(std::make_shared<TSondasFotos>());

    TFotografo fotografo(pasta);
    // The icon first, then each section for the light and then the dark theme.
    FotografarIcone(fotografo);
    FotografarTema(fotografo, arquivos.path(), 1, QStringLiteral("claro"));
    FotografarTema(fotografo, arquivos.path(), 2, QStringLiteral("escuro"));
    FotografarInicio(fotografo, arquivos.path(), false, QStringLiteral("claro"));
    FotografarInicio(fotografo, arquivos.path(), true, QStringLiteral("escuro"));
    FotografarConfigIP(fotografo, arquivos.path(), false, QStringLiteral("claro"));
    FotografarConfigIP(fotografo, arquivos.path(), true, QStringLiteral("escuro"));
    FotografarDns(fotografo, arquivos.path(), false, QStringLiteral("claro"));
    FotografarDns(fotografo, arquivos.path(), true, QStringLiteral("escuro"));
    FotografarPerfis(fotografo, arquivos.path(), false, QStringLiteral("claro"));
    FotografarPerfis(fotografo, arquivos.path(), true, QStringLiteral("escuro"));
    FotografarDiagnostico(fotografo, arquivos.path(), false, QStringLiteral("claro"));
    FotografarDiagnostico(fotografo, arquivos.path(), true, QStringLiteral("escuro"));
    // Each call is on the left of && so every section runs even after an earlier one failed.
    bool fasesOk = FotografarAssistente(fotografo, arquivos.path(), false, QStringLiteral("claro"));
    fasesOk = FotografarAssistente(fotografo, arquivos.path(), true, QStringLiteral("escuro")) && fasesOk;
    fasesOk = FotografarLocalizador(fotografo, false, QStringLiteral("claro")) && fasesOk;
    fasesOk = FotografarLocalizador(fotografo, true, QStringLiteral("escuro")) && fasesOk;
    // Exit status 1 if any file was not written or the wizard or finder missed a phase.
    return fotografo.Falhou() || !fasesOk ? 1 : 0;
}
