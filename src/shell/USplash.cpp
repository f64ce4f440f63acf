#include "shell/USplash.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "shell/UUtilidades.h"

namespace
{

const QString GlifoRede = QString(QChar(0xE968));

/// @brief The application's icon, left of the product's name.
class TLadrilho final : public QWidget
{
public:
    explicit TLadrilho(QWidget* APai)
        : QWidget(APai)
    {
    }

protected:
    void paintEvent(QPaintEvent* AEvento) override
    {
        Q_UNUSED(AEvento);
        QPainter pintor(this);
        IconeDoAplicativo().paint(&pintor, QRect(0, 0, width(), width()));
    }
};

} // namespace

// Resources of a static library are registered on demand: nothing else references them.
static void RegistrarRecursoDoIcone()
{
    Q_INIT_RESOURCE(icone);
}

QIcon IconeDoAplicativo()
{
    static const QIcon Icone = [] {
        RegistrarRecursoDoIcone();
        QIcon icone;
        // Each rendering is a PNG named by its side in pixels ("16.png"). Read as PNG by name:
        // a file of unknown format has every image plugin loaded to guess it, which cost the
        // program's start a JPEG library it never uses.
        for (const QFileInfo& arquivo : QDir(QStringLiteral(":/icone")).entryInfoList(QDir::Files))
        {
            QImageReader leitor(arquivo.filePath(), "png");
            leitor.setAutoDetectImageFormat(false);
            icone.addPixmap(QPixmap::fromImage(leitor.read()));
        }
        return icone;
    }();
    return Icone;
}

TFSplash::TFSplash(int ATema, QWidget* APai)
    : QWidget(APai, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fmSplash"));
    const bool escuro = ResolverTemaEscuro(ATema);
    DefinirPaleta(escuro);
    DefinirModoEscuroApp(escuro);
    setWindowTitle(Traduzir(QStringLiteral("Talvane")));
    setWindowIcon(IconeDoAplicativo());
    setFont(FonteTexto(14));
    setFixedSize(460, 260);
    // Inside the hairline border painted below.
    DefinirPadding(this, 1, 1, 1, 1);

    // Status bar along the bottom, a line above it.
    TUIPainel* barra = NovoPainel(this, alBase, 52, CorFundo);
    DefinirPadding(barra, 28, 12, 28, 12);
    TUIGlifo* glifo = NovoGlifo(barra, GlifoRede, 16, CorAcento, alEsquerda, 24);
    DefinirMargens(glifo, 0, 0, 8, 0);
    TUIRotulo* endereco = NovoRotulo(barra, QUrl(QLatin1String(EnderecoDoFabricante)).host(), 12, {}, CorTextoSecundario, alDireita);
    endereco->DefinirLayout(ltDireita | ltMeio);
    TUIRotulo* status =
        NovoRotulo(barra, Traduzir(QStringLiteral("Lendo as placas de rede…")), 13, {}, CorTextoSecundario, alCliente);
    status->setObjectName(QStringLiteral("lblStatus"));
    status->DefinirQuebra(false);
    status->DefinirLayout(ltEsquerda | ltMeio | ltReticencias);
    NovoPainel(this, alBase, 1, CorBorda);

    TUIPainel* conteudo = NovoPainel(this, alCliente, 0);
    DefinirPadding(conteudo, 32, 40, 32, 24);
    auto* ladrilho = new TLadrilho(conteudo);
    ladrilho->resize(72, 72);
    DefinirAlinhamento(ladrilho, alEsquerda);
    InserirNaOrdem(ladrilho, conteudo);
    TUIPainel* textos = NovoPainel(conteudo, alCliente, 0);
    DefinirMargens(textos, 18, 4, 0, 0);
    NovoRotulo(textos, Traduzir(QStringLiteral("Talvane")), 24, efNegrito, CorTexto, alTopo);
    TUIRotulo* versao = NovoRotulo(textos, Preencher(Traduzir(QStringLiteral("Versão %s")), {TUtil::VersaoDoPrograma()}), 13, {},
                                   CorTextoSecundario, alTopo);
    DefinirMargens(versao, 0, 4, 0, 0);
    TUIRotulo* lema = NovoRotulo(textos, Traduzir(QStringLiteral("IP, DNS, perfis e diagnóstico da sua rede")), 13,
                                 {}, CorTextoSecundario, alTopo);
    DefinirMargens(lema, 0, 2, 0, 0);

    AplicarTemaForm(this);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TFSplash::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.fillRect(rect(), Cor(CorCartao));
    // Borderless: a hairline keeps the window's edge visible on a background of its colour.
    pintor.setPen(Cor(CorBordaControle));
    pintor.drawRect(rect().adjusted(0, 0, -1, -1));
}
