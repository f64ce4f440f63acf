#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "app/uSistema.h"

#include <exception>
#include <memory>

#include <QApplication>
#include <QStyleFactory>
#include <QTextStream>

#include "base/uArgumentos.h"
#include "base/uServico.h"
#include "dialogs/USenha.h"
#include "kit/uMensagens.h"
#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKit.h"
#include "shell/UPrincipal.h"
#include "shell/USplash.h"
#include "shell/UUtilidades.h"
#include "shell/uInstalacao.h"
#include "storage/uConfiguracoes.h"
#include "uTelas.h"

#ifdef Q_OS_WIN
#include "platform/windows/uElevacaoWindows.h"
#include "platform/windows/uPlataformaWindows.h"
#include "platform/windows/uTemaWindows.h"
#else
#include "platform/linux/uElevacaoLinux.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uTemaLinux.h"
#endif

namespace
{

// The system the program is built for: the one place in it that tells them apart.
#ifdef Q_OS_WIN
using TFonteTemaDoSistema = TFonteTemaWindows;
TSistema NovoSistema()
{
    return NovoSistemaWindows();
}
TSistema SistemaElevado()
{
    return SistemaElevadoWindows();
}
// runas hands the elevated copy no standard handles: it talks over the program's pipe.
QStringList ArgumentosDaCopia(const QStringList& AArgumentos)
{
    return UsarCanalDoPrograma(AArgumentos);
}
#else
using TFonteTemaDoSistema = TFonteTemaLinux;
TSistema NovoSistema()
{
    return NovoSistemaLinux();
}
TSistema SistemaElevado()
{
    return SistemaElevadoLinux();
}
// pkexec hands the elevated copy the program's own pipes.
QStringList ArgumentosDaCopia(const QStringList& AArgumentos)
{
    return AArgumentos;
}
#endif

// Installs the system with its theme source, returned for its change signal; the record
// keeps the only reference, so InstalarSistema({}) lets the source go (on Linux, off the bus).
TFonteTemaDoSistema* InstalarSistemaComTema()
{
    TSistema sistema = NovoSistema();
    auto fonteTema = std::make_shared<TFonteTemaDoSistema>(
        [] { return PaletaDoSistema().color(QPalette::Window).lightness() < 128; });
    sistema.FonteTema = fonteTema;
    InstalarSistema(sistema);
    return fonteTema.get();
}

} // namespace

int main(int argc, char** argv)
{
    // The elevated helper runs before anything needs a display, and never returns.
    InstalarSistema(SistemaElevado());
    OnElevateProc = TratadorDoRoteiro();
    HandleElevatedLaunch(ArgumentosDaCopia(ArgumentosDoProcesso(argc, argv)), argc, argv);

    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvane"));
    QApplication::setApplicationVersion(TUtil::VersaoDoPrograma());
    QApplication::setDesktopFileName(QStringLiteral("com.quimbra.talvane"));
    // The kit's palette drives every standard control only under a palette-following style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(IconeDoAplicativo());
    // The window may sit in the tray while a message box closes: only the main window's
    // own closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CarregarFontes();
    InstalarAcessibilidade();
    // Lets a package check that the installed copy finds what it ships besides its binary.
    if (QApplication::arguments().contains(QStringLiteral("--verificar-instalacao")))
    {
        bool completa = false;
        QTextStream(stdout) << VerificarInstalacao(PastasIdiomasPadrao(), completa);
        InstalarSistema({});
        return completa ? 0 : 1;
    }

    TFonteTemaDoSistema* temaDoSistema = InstalarSistemaComTema();
    // Where the desktop runs no authentication agent, the program asks for the password itself.
    TServico<IPedidoSenha>::Instalar(std::make_shared<TPedidoSenhaPorDialogo>());

    auto splash = std::make_unique<TFSplash>(TConfiguracoes().Tema());
    splash->show();
    QApplication::processEvents();

    std::unique_ptr<TFPrincipal> principal;
    try
    {
        TOpcoesPrincipal opcoes;
        opcoes.Telas = std::make_shared<TTelasDoPrograma>();
        principal = std::make_unique<TFPrincipal>(std::move(opcoes));
    }
    catch (const std::exception& erro)
    {
        // Without its database the program cannot keep what the user saves: it says why
        // (the message names the file) and stops, leaving the file as it is.
        splash.reset();
        TViewMensagens::Erro(QString::fromUtf8(erro.what()));
        InstalarSistema({});
        return 1;
    }
    QObject::connect(temaDoSistema, &TFonteTemaDoSistema::MudouTema, principal.get(), &TFPrincipal::SistemaMudouTema);
    QObject::connect(principal.get(), &TFPrincipal::Encerrada, &aplicacao, &QApplication::quit,
                     Qt::QueuedConnection);
    principal->show();
    splash.reset();
    const int codigo = QApplication::exec();
    // The window saves its settings, and the theme source leaves the session bus, while
    // the application still exists.
    principal.reset();
    TServico<IPedidoSenha>::Instalar(nullptr);
    InstalarSistema({});
    return codigo;
}
