#include "shell/UUtilidades.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QStandardPaths>
#include <QUrl>

#include "app/uAtalho.h"
#include "base/uTraducao.h"
#include "kit/uMensagens.h"

namespace
{

// Where the launcher's image is kept: beside the program's database, outside the desktop.
QString PastaDoIcone()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Talvane");
}

// The launcher's icon: the application's icon saved as an image, or a themed icon every
// desktop has when that cannot be done.
QString IconeDoAtalho()
{
    const QIcon icone = QApplication::windowIcon();
    const QString arquivo = PastaDoIcone() + QStringLiteral("/talvane.png");
    if (!icone.isNull() && QDir().mkpath(PastaDoIcone()) && icone.pixmap(256, 256).save(arquivo, "PNG"))
        return arquivo;
    return QStringLiteral("network-wired");
}

} // namespace

QString TUtil::VersaoDoPrograma()
{
    return QStringLiteral(TALVANE_VERSAO);
}

void TUtil::AbrirEndereco(const QString& AEndereco)
{
    QDesktopServices::openUrl(QUrl(AEndereco));
}

void TUtil::CriarAtalhoNaAreaDeTrabalho()
{
    const TAtalho atalho{Textos().Titulo, Traduzir(QStringLiteral("IP, DNS, perfis e diagnóstico da sua rede")),
                         QCoreApplication::applicationFilePath(), IconeDoAtalho()};
    const QString erro = CriarAtalho(atalho, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (erro.isEmpty())
        TViewMensagens::Sucesso(Textos().AtalhoCriado);
    else
        TViewMensagens::Erro(erro);
}
