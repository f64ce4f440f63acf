#include "shell/USplash.h"

#include <iterator>
#include <map>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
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

/// @brief The application's icon: one PNG per side in pixels ("16.png"), each read the
/// first time a rendering needs it, so a start that shows one size decodes one. Read as PNG
/// by name: a file of unknown format has every image plugin loaded to guess it, which cost
/// the program's start a JPEG library it never uses.
class TMotorIcone final : public QIconEngine
{
public:
    explicit TMotorIcone(const QString& APasta)
    {
        for (const QFileInfo& arquivo : QDir(APasta).entryInfoList(QDir::Files))
            FArquivos.emplace(arquivo.baseName().toInt(), arquivo.filePath());
    }

    QList<QSize> availableSizes(QIcon::Mode AModo, QIcon::State AEstado) override
    {
        Q_UNUSED(AModo);
        Q_UNUSED(AEstado);
        QList<QSize> tamanhos;
        for (const auto& [lado, arquivo] : FArquivos)
            tamanhos << QSize(lado, lado);
        return tamanhos;
    }

    /// The smallest rendering that covers ATamanho (else the largest), scaled down to fit.
    QPixmap pixmap(const QSize& ATamanho, QIcon::Mode AModo, QIcon::State AEstado) override
    {
        Q_UNUSED(AEstado);
        if (FArquivos.empty() || ATamanho.isEmpty())
            return {};
        const int lado = qMax(ATamanho.width(), ATamanho.height());
        const auto escolhido = FArquivos.lower_bound(lado);
        QPixmap imagem = Ler(escolhido == FArquivos.end() ? std::prev(escolhido)->first : escolhido->first);
        if (imagem.width() > ATamanho.width() || imagem.height() > ATamanho.height())
            imagem = imagem.scaled(ATamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (AModo == QIcon::Normal || AModo == QIcon::Active)
            return imagem;
        QStyleOption opcao;
        opcao.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(AModo, imagem, &opcao);
    }

    void paint(QPainter* APintor, const QRect& ARetangulo, QIcon::Mode AModo, QIcon::State AEstado) override
    {
        const qreal escala = APintor->device() ? APintor->device()->devicePixelRatioF() : 1.0;
        QPixmap imagem = pixmap(ARetangulo.size() * escala, AModo, AEstado);
        imagem.setDevicePixelRatio(escala);
        const QSize tamanho = imagem.deviceIndependentSize().toSize();
        APintor->drawPixmap(QRect(ARetangulo.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2), tamanho), imagem);
    }

    QIconEngine* clone() const override { return new TMotorIcone(*this); }

private:
    QPixmap Ler(int ALado)
    {
        QPixmap& lida = FLidas[ALado];
        if (lida.isNull())
        {
            QImageReader leitor(FArquivos.at(ALado), "png");
            leitor.setAutoDetectImageFormat(false);
            lida = QPixmap::fromImage(leitor.read());
        }
        return lida;
    }

    std::map<int, QString> FArquivos;
    std::map<int, QPixmap> FLidas;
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
        return QIcon(new TMotorIcone(QStringLiteral(":/icone")));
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
