/*
 * Builds the tray icon and its custom-drawn context menu. Each item of TMenuDesenhado carries a
 * role number in its action data and its hint and glyph as action properties. TEstiloMenu reads
 * these back from the action placed in the style option, then sizes and draws section titles, a
 * header with a status dot, commands with glyphs, and checkable entries with hints on the right.
 * TBandeja owns the menu and the QSystemTrayIcon, rebuilds the menu from the profile list each
 * time it is about to show, and turns clicks into the actions it was given. When the tray host
 * receives the menu over D-Bus, hints are folded into the item text instead.
 */
#include "shell/UBandeja.h"

#include <exception>
#include <utility>

#include <QAction>
#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#endif
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "base/uTraducao.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"

namespace
{

// Property names written by AdicionarItem and read back by DesenharItem.
const char* const PropriedadeDica = "dica";
const char* const PropriedadeGlifo = "glifo";

// Unscaled width of every item; Escalar converts it for the widget.
constexpr int LarguraItem = 330;
// Drawn in the glyph column of a checked item that is not a command.
const QString GlifoMarca = QString(QChar(0xE73E));

// A null action, or data that is not a number, reads as imComando. So an action added without
// AdicionarItem draws as a command.
int PapelDe(const QAction* AAcao)
{
    bool numero = false;
    const int papel = AAcao ? AAcao->data().toInt(&numero) : 0;
    return numero ? papel : imComando;
}

QColor FundoDoMenu()
{
    // The dark theme uses fixed colours for the panel and the highlight; the light theme uses the
    // card colour.
    return TemaEscuroAtivo() ? QColor(0x2C, 0x2C, 0x2C) : Cor(CorCartao);
}

QColor RealceDoMenu()
{
    return TemaEscuroAtivo() ? QColor(0x3D, 0x3D, 0x3D) : QColor(0xEA, 0xEA, 0xEA);
}

/// @brief Draws the items of a TMenuDesenhado; the option's style object is the item's action.
class TEstiloMenu final : public QProxyStyle
{
public:
    // One pixel of panel width matches the one-pixel frame drawn for PE_FrameMenu. No horizontal
    // margin lets items span the panel, and the vertical margin is scaled.
    int pixelMetric(PixelMetric AMetrica, const QStyleOption* AOpcao, const QWidget* AControle) const override
    {
        switch (AMetrica)
        {
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
            return 0;
        case PM_MenuVMargin:
            return Escalar(AControle, 4);
        default:
            return QProxyStyle::pixelMetric(AMetrica, AOpcao, AControle);
        }
    }

    QSize sizeFromContents(ContentsType ATipo, const QStyleOption* AOpcao, const QSize& ATamanho,
                           const QWidget* AControle) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOpcao);
        if (ATipo != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(ATipo, AOpcao, ATamanho, AControle);
        // Height by role, before scaling: 9 for a separator, 34 for a section, 64 for the header
        // and 40 for anything else.
        int altura = 40;
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            altura = 9;
        else if (const int papel = PapelDe(qobject_cast<const QAction*>(item->styleObject)); papel == imSecao)
            altura = 34;
        else if (papel == imCabecalho)
            altura = 64;
        return {Escalar(AControle, LarguraItem), Escalar(AControle, altura)};
    }

    void drawPrimitive(PrimitiveElement AElemento, const QStyleOption* AOpcao, QPainter* APintor,
                       const QWidget* AControle) const override
    {
        if (AElemento == PE_PanelMenu)
            APintor->fillRect(AOpcao->rect, FundoDoMenu());
        else if (AElemento == PE_FrameMenu)
        {
            APintor->setPen(Cor(CorBorda));
            APintor->setBrush(Qt::NoBrush);
            // Shrunk by one pixel on the right and bottom so that drawRect's outline stays inside
            // the option's rectangle.
            APintor->drawRect(AOpcao->rect.adjusted(0, 0, -1, -1));
        }
        else
            QProxyStyle::drawPrimitive(AElemento, AOpcao, APintor, AControle);
    }

    void drawControl(ControlElement AElemento, const QStyleOption* AOpcao, QPainter* APintor,
                     const QWidget* AControle) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOpcao);
        if (AElemento == CE_MenuEmptyArea)
            APintor->fillRect(AOpcao->rect, FundoDoMenu());
        else if (AElemento == CE_MenuItem && item)
        {
            // Saved and restored so that the fonts, pens and hints set while drawing one item do
            // not leak into the next.
            APintor->save();
            APintor->setRenderHint(QPainter::Antialiasing);
            APintor->setRenderHint(QPainter::TextAntialiasing);
            APintor->fillRect(item->rect, FundoDoMenu());
            DesenharItem(*item, *APintor, AControle);
            APintor->restore();
        }
        else
            QProxyStyle::drawControl(AElemento, AOpcao, APintor, AControle);
    }

private:
    static void DesenharItem(const QStyleOptionMenuItem& AItem, QPainter& APintor, const QWidget* AControle)
    {
        // Scales every length in this method by the widget's factor.
        const auto e = [AControle](int AComprimento) { return Escalar(AControle, AComprimento); };
        const QRect r = AItem.rect;
        if (AItem.menuItemType == QStyleOptionMenuItem::Separator)
        {
            APintor.setPen(Cor(CorBorda));
            const int meio = r.top() + r.height() / 2;
            APintor.drawLine(r.left() + e(8), meio, r.right() - e(8), meio);
            return;
        }
        const auto* acao = qobject_cast<const QAction*>(AItem.styleObject);
        const int papel = PapelDe(acao);
        const QString caption = acao ? acao->text() : AItem.text;
        const QString dica = acao ? acao->property(PropriedadeDica).toString() : QString();
        if (papel == imSecao)
        {
            APintor.setFont(FonteTexto(e(13), efNegrito));
            APintor.setPen(Cor(CorTextoSecundario));
            DesenharTexto(APintor, Retangulo(r.left() + e(16), r.top(), r.right() - e(12), r.bottom() + 1), caption,
                          ltEsquerda | ltMeio | ltReticencias);
            return;
        }
        if (papel == imCabecalho)
        {
            // The status dot comes from the menu's header state, or ueNenhum when the widget is
            // not a TMenuDesenhado.
            const auto* menu = qobject_cast<const TMenuDesenhado*>(AControle);
            APintor.setFont(FonteTexto(e(15), efNegrito));
            APintor.setPen(Cor(CorTexto));
            // Within the 64-high header, the title takes 10 to 32, the dot starts at 40 and the
            // hint takes 34 to 54, all scaled.
            DesenharTexto(APintor, Retangulo(r.left() + e(16), r.top() + e(10), r.right() - e(12), r.top() + e(32)),
                          caption, ltEsquerda | ltMeio | ltReticencias);
            DesenharCirculo(APintor, QRect(r.left() + e(17), r.top() + e(40), e(8), e(8)),
                            CorEstado(menu ? menu->EstadoCabecalho() : ueNenhum), 0, TCor::Nenhuma());
            APintor.setFont(FonteTexto(e(13)));
            APintor.setPen(Cor(CorTextoSecundario));
            DesenharTexto(APintor, Retangulo(r.left() + e(32), r.top() + e(34), r.right() - e(12), r.top() + e(54)),
                          dica, ltEsquerda | ltMeio | ltReticencias);
            return;
        }

        const bool habilitado = AItem.state.testFlag(QStyle::State_Enabled);
        // Only enabled items get the hover highlight. Disabled ones, such as profiles offered
        // without a window, are drawn in the tertiary text colour.
        if (habilitado && AItem.state.testFlag(QStyle::State_Selected))
        {
            const QRect realce = r.adjusted(e(4), e(1), -e(4), -e(1));
            DesenharArredondado(APintor, realce, e(4), 0, TCor::Nenhuma(), RealceDoMenu());
        }
        const TCor corTexto = habilitado ? TCor(CorTexto) : TCor(CorTextoTerciario);
        const QRect colunaGlifo = Retangulo(r.left() + e(12), r.top(), r.left() + e(38), r.bottom() + 1);
        // Commands always show their own glyph, while other items show the mark only when checked.
        if (papel == imComando)
            DesenharGlifo(APintor, colunaGlifo, acao ? acao->property(PropriedadeGlifo).toString() : QString(),
                          ltCentro | ltMeio, e(15), corTexto);
        else if (AItem.checked)
            DesenharGlifo(APintor, colunaGlifo, GlifoMarca, ltCentro | ltMeio, e(14), corTexto);

        const bool comDica = papel != imComando && !dica.isEmpty();
        APintor.setFont(FonteTexto(e(14), AItem.checked ? efNegrito : TEstiloFonte()));
        APintor.setPen(corTexto.Valor());
        // With a hint, at scale 1 and an item from x 0 to 329, the caption ends at 200 and the
        // hint takes 200 to 312. Without a hint, the caption runs to 318.
        const int fimCaption = r.right() + 1 - e(comDica ? 130 : 12);
        DesenharTexto(APintor, Retangulo(r.left() + e(46), r.top(), fimCaption, r.bottom() + 1),
                      QString(caption).remove(u'&'), ltEsquerda | ltMeio | ltReticencias);
        if (comDica)
        {
            APintor.setFont(FonteTexto(e(13)));
            APintor.setPen(Cor(CorTextoSecundario));
            DesenharTexto(APintor, Retangulo(fimCaption, r.top(), r.right() + 1 - e(18), r.bottom() + 1), dica,
                          ltDireita | ltMeio | ltReticencias);
        }
    }
};

/// Whether the desktop's tray is a StatusNotifier host, which receives the menu over
/// D-Bus and draws it itself (the same test Qt makes to choose that kind of tray icon).
bool BandejaPorDBus()
{
#ifdef Q_OS_WIN
    return false;
#else
    // Returns false when the session bus is down, the watcher service is not registered, or the
    // watcher reports no host.
    QDBusConnection sessao = QDBusConnection::sessionBus();
    const QString servico = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!sessao.isConnected() || !sessao.interface() || !sessao.interface()->isServiceRegistered(servico))
        return false;
    QDBusInterface vigia(servico, QStringLiteral("/StatusNotifierWatcher"), servico, sessao);
    return vigia.isValid() && vigia.property("IsStatusNotifierHostRegistered").toBool();
#endif
}

} // namespace

TMenuDesenhado::TMenuDesenhado(QWidget* APai)
    : QMenu(APai)
    , FEstilo(std::make_unique<TEstiloMenu>())
{
    // The menu owns the style through a unique_ptr rather than a Qt parent. Separators stay
    // visible even where they sit next to each other.
    setStyle(FEstilo.get());
    setSeparatorsCollapsible(false);
}

TMenuDesenhado::~TMenuDesenhado()
{
    // The style must outlive the menu's last use of it.
    setStyle(nullptr);
}

QAction* TMenuDesenhado::AdicionarItem(int APapel, const QString& ACaption, const QString& ADica,
                                       const QString& AGlifo, std::function<void()> AAoClicar)
{
    const bool semDicaAoLado = APapel == imComando || ADica.isEmpty();
    // Plain tray hosts show only the text: the hint goes into it.
    const QString texto = FExportado && !semDicaAoLado
                              ? QStringLiteral("%1 — %2").arg(ACaption, ADica)
                              : ACaption;
    QAction* acao = addAction(texto);
    acao->setData(APapel);
    acao->setProperty(PropriedadeDica, ADica);
    acao->setProperty(PropriedadeGlifo, AGlifo);
    // An item without a handler is disabled, which is how profiles appear when they cannot be
    // applied.
    acao->setEnabled(static_cast<bool>(AAoClicar));
    if (AAoClicar)
        connect(acao, &QAction::triggered, this, std::move(AAoClicar));
    return acao;
}

void TMenuDesenhado::initStyleOption(QStyleOptionMenuItem* AOpcao, const QAction* AAcao) const
{
    // The base call fills text, state and checked first; styleObject is set after it so the base
    // call does not replace it.
    QMenu::initStyleOption(AOpcao, AAcao);
    // The style tells the roles apart by the action itself.
    AOpcao->styleObject = const_cast<QAction*>(AAcao);
}

// The menu has no Qt parent and lives in FMenu; the icon is parented to this object. The exported
// flag is set before any items exist, because items are added only when the menu is about to show.
TBandeja::TBandeja(TContexto& AContexto, TAcoesBandeja AAcoes, const QIcon& AIcone, QObject* APai)
    : QObject(APai)
    , FContexto(AContexto)
    , FAcoes(std::move(AAcoes))
    , FMenu(std::make_unique<TMenuDesenhado>())
    , FIcone(new QSystemTrayIcon(AIcone, this))
{
    FMenu->setObjectName(QStringLiteral("pmTray"));
    FMenu->DefinirExportado(BandejaPorDBus());
    FIcone->setContextMenu(FMenu.get());
    connect(FMenu.get(), &QMenu::aboutToShow, this, &TBandeja::MontarMenu);
    connect(FIcone, &QSystemTrayIcon::activated, this, &TBandeja::Ativado);
}

TBandeja::~TBandeja()
{
    // FMenu is destroyed before the QObject base deletes the icon, so the icon is detached from
    // the menu here first.
    FIcone->setContextMenu(nullptr);
}

void TBandeja::Atualizar()
{
    // Asked again each time: a panel with a tray may have started since.
    FIcone->setVisible(FContexto.Config.MostrarNaBandeja() && QSystemTrayIcon::isSystemTrayAvailable());
    // The tooltip is refreshed along with the visibility.
    FIcone->setToolTip(Dica());
}

bool TBandeja::Visivel() const
{
    return FIcone->isVisible();
}

QString TBandeja::Dica() const
{
    // Without an adapter only the title shows; otherwise the title, then a new line with the name
    // and IP.
    const TAdaptador* atual = FContexto.Atual();
    if (!atual)
        return Textos().Titulo;
    return QStringLiteral("%1\n%2 · %3").arg(Textos().Titulo, atual->Nome, atual->IP());
}

void TBandeja::MontarMenu()
{
    // FPerfis is rebuilt on each show. The profile indices captured by the click handlers refer to
    // this list until the next build.
    FMenu->clear();
    FPerfis.clear();
    if (FContexto.Perfis)
    {
        try
        {
            FPerfis = FContexto.Perfis->Listar();
        }
        catch (const std::exception&)
        {
            // A database busy elsewhere: the menu shows no profiles this time.
            FPerfis.clear();
        }
    }

    const TAdaptador* atual = FContexto.Atual();
    QString resumo = Traduzir(QStringLiteral("Nenhuma placa"));
    TUIEstado estado = ueFalha;
    if (atual)
    {
        resumo = QStringLiteral("%1 · %2 · %3")
                     .arg(atual->Nome, atual->IP(),
                          atual->DhcpHabilitado ? Traduzir(QStringLiteral("Automático"))
                                                : Traduzir(QStringLiteral("Manual")));
        // A disconnected adapter gives failure and a missing valid IP gives a warning; otherwise
        // the state is ok. With no adapter at all it is failure, with "Nenhuma placa".
        estado = !atual->Conectado ? ueFalha : atual->TemIPValido() ? ueOk : ueAviso;
    }
    FMenu->DefinirEstadoCabecalho(estado);
    FMenu->AdicionarItem(imCabecalho, Textos().Titulo, resumo);
    FMenu->addSeparator();
    FMenu->AdicionarItem(imSecao, Traduzir(QStringLiteral("Aplicar perfil salvo")));

    // Applying needs the main window's wizard; without it the entries only show what is in use.
    const bool podeAplicar = FContexto.TemJanela();
    // emUso points into FPerfis and is matched by address below, so it must come from this same
    // list.
    const TPerfil* emUso = FContexto.PerfilEmUso(FPerfis);
    for (int i = 0; i < static_cast<int>(FPerfis.size()); ++i)
    {
        const TPerfil& perfil = FPerfis[static_cast<std::size_t>(i)];
        const QString dica =
            perfil.Config.Modo == miManual ? perfil.Config.IP : Traduzir(QStringLiteral("automático"));
        // A profile's role is its index in FPerfis.
        QAction* item = FMenu->AdicionarItem(i, perfil.Nome, dica, {},
                                             podeAplicar ? std::function<void()>([this, i] { AplicarPerfil(i); })
                                                         : std::function<void()>());
        item->setCheckable(true);
        item->setChecked(&perfil == emUso);
    }
    QAction* automatico = FMenu->AdicionarItem(
        imAutomatico, Traduzir(QStringLiteral("Automático (DHCP)")), {}, {},
        podeAplicar ? std::function<void()>([this] { AplicarPerfil(imAutomatico); }) : std::function<void()>());
    automatico->setCheckable(true);
    // Automatic is checked only when no saved profile is in use and the adapter uses DHCP with
    // automatic DNS.
    automatico->setChecked(!emUso && atual && atual->DhcpHabilitado && !atual->DnsManual);

    FMenu->addSeparator();
    // The check command needs the main window, so it is left out when there is none.
    if (FContexto.TemJanela())
        FMenu->AdicionarItem(imComando, Traduzir(QStringLiteral("Verificar conexão")), {}, QString(QChar(0xE9D9)),
                             [this] {
                                 FAcoes.MostrarJanela();
                                 FContexto.Diagnosticar();
                             });
    FMenu->AdicionarItem(imComando, Traduzir(QStringLiteral("Abrir Talvane")), {}, QString(QChar(0xE8A7)),
                         [this] { FAcoes.MostrarJanela(); });
    FMenu->addSeparator();
    FMenu->AdicionarItem(imComando, Traduzir(QStringLiteral("Sair")), {}, QString(QChar(0xE7E8)),
                         [this] { FAcoes.Sair(); });
}

void TBandeja::AplicarPerfil(int AIndice)
{
    // The window is shown first, even when the index turns out to be invalid.
    FAcoes.MostrarJanela();
    if (AIndice == imAutomatico)
    {
        FContexto.Aplicar(TConfigIP::Automatica(), {}, false);
        return;
    }
    // Indices outside the current list are ignored.
    if (AIndice < 0 || AIndice >= static_cast<int>(FPerfis.size()))
        return;
    // The same path as the profile's card on the profiles page.
    const TPerfil perfil = FPerfis[static_cast<std::size_t>(AIndice)];
    try
    {
        // Works on a copy, which stays valid even if FPerfis is rebuilt.
        FContexto.AplicarPerfil(perfil);
    }
    catch (const std::exception& erro)
    {
        // On failure the message is shown and PerfisAlterados is called.
        TViewMensagens::Erro(QString::fromUtf8(erro.what()));
        FAcoes.PerfisAlterados();
    }
}

void TBandeja::Ativado(QSystemTrayIcon::ActivationReason AMotivo)
{
    // A single click opens the window on most Linux desktops; a double click everywhere.
    if (AMotivo == QSystemTrayIcon::Trigger || AMotivo == QSystemTrayIcon::DoubleClick)
        FAcoes.MostrarJanela();
}
