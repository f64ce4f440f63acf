/*
 * Gives kit widgets their Qt accessibility interfaces through a factory that
 * InstalarAcessibilidade installs once. FabricaDoKit picks an interface class by the widget's
 * actual type. Simple controls derive their name, description, state and default action from the
 * widget's own getters. Painted controls made of items get a TAcessivelConjunto that creates one
 * TAcessivelItem per index on demand, registers it with QAccessible and deletes it with itself.
 * Drop-down lists report their caption as a relation, either to a kit label or to a hidden
 * TAcessivelLegenda. The Anunciar functions post accessibility events only while assistive
 * technology is active.
 */
#include "kit/uUIKitAcessivel.h"

#include <algorithm>
#include <functional>
#include <map>

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "kit/uUIKitAcao.h"
#include "kit/uUIKitAviso.h"
#include "kit/uUIKitBotao.h"
#include "kit/uUIKitCaixa.h"
#include "kit/uUIKitChip.h"
#include "kit/uUIKitNavItem.h"
#include "kit/uUIKitOpcao.h"
#include "kit/uUIKitOrdemLeitura.h"
#include "kit/uUIKitPainel.h"
#include "kit/uUIKitRotulo.h"

namespace
{

using TRelacoes = QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>;

/// A caption as it is read: "&" marks the accelerator letter, "&&" stands for "&".
QString SemAcelerador(const QString& ATexto)
{
    // "&Salvar" gives "Salvar" and "A && B" gives "A & B"; a lone trailing "&" is dropped.
    QString texto;
    texto.reserve(ATexto.size());
    for (qsizetype i = 0; i < ATexto.size(); ++i)
    {
        if (ATexto[i] != u'&')
            texto += ATexto[i];
        else if (i + 1 < ATexto.size() && ATexto[i + 1] == u'&')
            texto += ATexto[++i];
    }
    return texto;
}

/// @brief A kit control as assistive technology sees it: a name and a description of its
/// own unless the page set them on the widget.
class TAcessivelControle : public QAccessibleWidget
{
public:
    TAcessivelControle(QWidget* AControle, QAccessible::Role APapel)
        : QAccessibleWidget(AControle, APapel)
    {
    }

    QString text(QAccessible::Text ATexto) const override
    {
        if (ATexto == QAccessible::Name)
        {
            const QString proprio = widget()->accessibleName();
            // A name the page set on the widget always wins over the one the kit derives.
            return proprio.isEmpty() ? Nome() : proprio;
        }
        if (ATexto == QAccessible::Description)
        {
            const QString propria = widget()->accessibleDescription();
            if (!propria.isEmpty())
                return propria;
            const QString descricao = Descricao();
            if (!descricao.isEmpty())
                return descricao;
        }
        // Other text kinds, and a description that is empty both on the widget and from Descricao,
        // fall through to Qt's default.
        return QAccessibleWidget::text(ATexto);
    }

protected:
    virtual QString Nome() const = 0;
    virtual QString Descricao() const { return {}; }
};

/// @brief A control that acts when pressed: the press action first, then the focus one.
class TAcessivelAcionavel : public TAcessivelControle
{
public:
    using TAcessivelControle::TAcessivelControle;

    QStringList actionNames() const override
    {
        // The control's own action comes first, so it is the default action; Qt's actions for the
        // widget follow it.
        QStringList acoes{NomeDaAcao()};
        acoes += QAccessibleWidget::actionNames();
        return acoes;
    }

    void doAction(const QString& AAcao) override
    {
        // A disabled widget ignores its own action, while every other action still goes to the
        // base class.
        if (AAcao == NomeDaAcao() && widget()->isEnabled())
            Acionar();
        else
            QAccessibleWidget::doAction(AAcao);
    }

protected:
    virtual QString NomeDaAcao() const { return pressAction(); }
    virtual void Acionar() = 0;
};

/// @brief A push button; an icon-only one is named by its hint.
class TAcessivelBotao : public TAcessivelAcionavel
{
public:
    explicit TAcessivelBotao(TUIBotao* ABotao)
        : TAcessivelAcionavel(ABotao, QAccessible::Button)
    {
    }

protected:
    TUIBotao* Botao() const { return static_cast<TUIBotao*>(widget()); }
    QString Nome() const override
    {
        const QString caption = SemAcelerador(Botao()->Caption());
        // An icon-only button has an empty caption and is named by its tooltip instead.
        return caption.isEmpty() ? Botao()->toolTip() : caption;
    }
    void Acionar() override { Botao()->Clicar(); }
};

/// @brief An entry of the sidebar: a page tab, selected while its page is shown.
class TAcessivelNavItem : public TAcessivelAcionavel
{
public:
    explicit TAcessivelNavItem(TUINavItem* AItem)
        : TAcessivelAcionavel(AItem, QAccessible::PageTab)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.selectable = true;
        estado.selected = Item()->Selecionado();
        return estado;
    }

protected:
    TUINavItem* Item() const { return static_cast<TUINavItem*>(widget()); }
    QString Nome() const override
    {
        const QString caption = SemAcelerador(Item()->Caption());
        return caption.isEmpty() ? Item()->toolTip() : caption;
    }
    // Acting emits the item's OnClick signal directly.
    void Acionar() override { emit Item()->OnClick(); }
};

/// @brief An action row: its title names it, its detail line describes it.
class TAcessivelAcao : public TAcessivelAcionavel
{
public:
    explicit TAcessivelAcao(TUIAcao* AAcao)
        : TAcessivelAcionavel(AAcao, QAccessible::Button)
    {
    }

protected:
    TUIAcao* Acao() const { return static_cast<TUIAcao*>(widget()); }
    QString Nome() const override { return Acao()->Titulo(); }
    QString Descricao() const override { return Acao()->Detalhe(); }
    void Acionar() override { emit Acao()->OnClick(); }
};

/// @brief An option card: a radio button with its detail line as description.
class TAcessivelOpcao : public TAcessivelAcionavel
{
public:
    explicit TAcessivelOpcao(TUIOpcao* AOpcao)
        : TAcessivelAcionavel(AOpcao, QAccessible::RadioButton)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.checkable = true;
        estado.checked = Opcao()->Marcado();
        return estado;
    }

protected:
    TUIOpcao* Opcao() const { return static_cast<TUIOpcao*>(widget()); }
    QString Nome() const override { return Opcao()->Titulo(); }
    QString Descricao() const override { return Opcao()->Detalhe(); }
    QString NomeDaAcao() const override { return toggleAction(); }
    // Acting only ever marks the option, never unmarks it, as a radio button behaves.
    void Acionar() override { Opcao()->DefinirMarcado(true); }
};

/// @brief A check box.
class TAcessivelCaixa : public TAcessivelAcionavel
{
public:
    explicit TAcessivelCaixa(TUICaixa* ACaixa)
        : TAcessivelAcionavel(ACaixa, QAccessible::CheckBox)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.checkable = true;
        estado.checked = Caixa()->Checked();
        return estado;
    }

protected:
    TUICaixa* Caixa() const { return static_cast<TUICaixa*>(widget()); }
    QString Nome() const override { return SemAcelerador(Caixa()->Caption()); }
    QString NomeDaAcao() const override { return toggleAction(); }
    // Each toggle action flips the box, whatever its current state.
    void Acionar() override { Caixa()->Alternar(); }
};

/// @brief A text that is read as it stands: a label or a state chip.
class TAcessivelTexto : public TAcessivelControle
{
public:
    TAcessivelTexto(QWidget* AControle, std::function<QString()> ATexto)
        : TAcessivelControle(AControle, QAccessible::StaticText)
        , FTexto(std::move(ATexto))
    {
    }

protected:
    // FTexto is called on every query, so the name follows the text currently shown.
    QString Nome() const override { return FTexto(); }

private:
    std::function<QString()> FTexto;
};

/// @brief A kit label: its text, and the control it is the caption of.
class TAcessivelRotulo : public TAcessivelTexto
{
public:
    explicit TAcessivelRotulo(TUIRotulo* ARotulo)
        : TAcessivelTexto(ARotulo, [ARotulo] { return ARotulo->Texto(); })
    {
    }

    TRelacoes relations(QAccessible::Relation AQuais) const override
    {
        TRelacoes relacoes = TAcessivelTexto::relations(AQuais);
        // A label with no control set reports only the base relations.
        QWidget* controle = static_cast<TUIRotulo*>(widget())->Controle();
        if ((AQuais & QAccessible::Labelled) && controle)
            relacoes.append({QAccessible::queryAccessibleInterface(controle), QAccessible::Labelled});
        return relacoes;
    }
};

/// The kit label that is the caption of AControle, if there is one.
TUIRotulo* RotuloDe(const QWidget* AControle)
{
    // Every call scans all kit labels in the window and takes the first whose Controle is
    // AControle.
    const QList<TUIRotulo*> rotulos = AControle->window()->findChildren<TUIRotulo*>();
    const auto achado = std::find_if(rotulos.begin(), rotulos.end(),
                                     [AControle](const TUIRotulo* ARotulo) { return ARotulo->Controle() == AControle; });
    return achado == rotulos.end() ? nullptr : *achado;
}

/// @brief The caption of a list with no label of its own on screen (one beside an edit, under
/// the row's label): the list's accessible name, set by its page, as the label a screen
/// reader looks for. The list's interface owns it.
class TAcessivelLegenda : public QAccessibleInterface
{
public:
    explicit TAcessivelLegenda(QComboBox* ALista)
        : FLista(ALista)
    {
    }

    // QPointer becomes null when the list is destroyed, which makes the caption invalid.
    bool isValid() const override { return !FLista.isNull(); }
    // No QObject stands behind it, so it is reached only through the list's Label relation.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FLista ? FLista->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FLista); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    void setText(QAccessible::Text, const QString&) override {}
    // Nothing is drawn for it, so it has no screen area.
    QRect rect() const override { return {}; }

    QString text(QAccessible::Text ATexto) const override
    {
        return ATexto == QAccessible::Name && FLista ? FLista->accessibleName() : QString();
    }

    QAccessible::State state() const override
    {
        // Nothing of it is drawn: it is heard with its list, never met on its own.
        QAccessible::State estado;
        estado.invisible = true;
        estado.invalid = !isValid();
        return estado;
    }

    TRelacoes relations(QAccessible::Relation AQuais) const override
    {
        if (!(AQuais & QAccessible::Labelled) || !FLista)
            return {};
        return {{QAccessible::queryAccessibleInterface(FLista), QAccessible::Labelled}};
    }

private:
    QPointer<QComboBox> FLista;
};

/// @brief A drop-down list. On Linux it is named by what it shows and
/// its caption is reached through the labelled-by relation, as with any Qt list there; the
/// caption is the kit label set for it (TUIRotulo::DefinirControle) or, with none, its
/// accessible name. On other systems the caption names it.
class TAcessivelLista : public QAccessibleWidget
{
public:
    explicit TAcessivelLista(QComboBox* ALista)
        : QAccessibleWidget(ALista, QAccessible::ComboBox)
    {
    }

    ~TAcessivelLista() override
    {
        // The caption is registered with QAccessible on first use; the list's interface removes it
        // here.
        if (FLegenda)
            QAccessible::deleteAccessibleInterface(FLegenda);
    }

    // Its children: the list of entries that opens from it and, on a list one types into,
    // the edit, which holds the keyboard for it.
    int childCount() const override { return Lista()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int AIndice) const override
    {
        // Child 0 is always the popup view.
        if (AIndice == 0)
            return QAccessible::queryAccessibleInterface(Lista()->view());
        // Index 1 exists only while the list is editable.
        return AIndice == 1 && Lista()->isEditable() ? QAccessible::queryAccessibleInterface(Lista()->lineEdit())
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* AFilho) const override
    {
        if (!AFilho)
            return -1;
        if (AFilho->object() == Lista()->view())
            return 0;
        return Lista()->isEditable() && AFilho->object() == Lista()->lineEdit() ? 1 : -1;
    }

    // On an editable list the edit holds the keyboard; otherwise the list itself does and there is
    // no focus child.
    QAccessibleInterface* focusChild() const override { return Lista()->isEditable() ? child(1) : nullptr; }

    QString text(QAccessible::Text ATexto) const override
    {
        // The value is the current text on every system.
        if (ATexto == QAccessible::Value)
            return Lista()->currentText();
        if (ATexto != QAccessible::Name)
            return QAccessibleWidget::text(ATexto);
#ifdef Q_OS_UNIX
        // An empty current text falls back to the caption, so the list is never unnamed just
        // because nothing is chosen.
        const QString mostrado = Lista()->currentText();
        return mostrado.isEmpty() ? Legenda() : mostrado;
#else
        return Legenda();
#endif
    }

    QAccessible::State state() const override
    {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.expandable = true;
        // "Expanded" follows whether the popup view is visible.
        estado.expanded = Lista()->view()->isVisible();
        return estado;
    }

    TRelacoes relations(QAccessible::Relation AQuais) const override
    {
        TRelacoes relacoes = QAccessibleWidget::relations(AQuais);
        if (AQuais & QAccessible::Label)
            if (QAccessibleInterface* legenda = InterfaceDaLegenda())
                relacoes.append({legenda, QAccessible::Label});
        return relacoes;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& AAcao) override
    {
        // Both show-menu and press toggle the popup: closing it needs nothing, opening it needs
        // the list enabled.
        if (AAcao != showMenuAction() && AAcao != pressAction())
            QAccessibleWidget::doAction(AAcao);
        else if (Lista()->view()->isVisible())
            Lista()->hidePopup();
        else if (Lista()->isEnabled())
            Lista()->showPopup();
    }

private:
    QComboBox* Lista() const { return static_cast<QComboBox*>(widget()); }

    QString Legenda() const
    {
        const TUIRotulo* rotulo = RotuloDe(widget());
        // A kit label's text wins over the accessible name set on the list.
        return rotulo ? rotulo->Texto() : widget()->accessibleName();
    }

    QAccessibleInterface* InterfaceDaLegenda() const
    {
        if (TUIRotulo* rotulo = RotuloDe(widget()))
            return QAccessible::queryAccessibleInterface(rotulo);
        // With no kit label and no accessible name there is no caption to relate to.
        if (widget()->accessibleName().isEmpty())
            return nullptr;
        // Created at most once per list; the method is const, so the id is mutable, and later
        // calls look the interface up by that id.
        if (!FLegenda)
            FLegenda = QAccessible::registerAccessibleInterface(new TAcessivelLegenda(Lista()));
        return QAccessible::accessibleInterface(FLegenda);
    }

    // 0 means the caption has not been created yet.
    mutable QAccessible::Id FLegenda = 0;
};

/// @brief A notice: its title names it and its text describes it; with no title the text
/// names it.
class TAcessivelAviso : public TAcessivelControle
{
public:
    explicit TAcessivelAviso(TUIAviso* AAviso)
        : TAcessivelControle(AAviso, QAccessible::Notification)
    {
    }

protected:
    TUIAviso* Aviso() const { return static_cast<TUIAviso*>(widget()); }
    QString Nome() const override
    {
        // With no title the text is the name and the description stays empty, so the text is not
        // read twice.
        const QString titulo = Aviso()->RotuloTitulo()->Texto();
        return titulo.isEmpty() ? Aviso()->RotuloTexto()->Texto() : titulo;
    }
    QString Descricao() const override
    {
        return Aviso()->RotuloTitulo()->Texto().isEmpty() ? QString() : Aviso()->RotuloTexto()->Texto();
    }
};

/// @brief One item of a control made of items; it lives while its control does.
class TAcessivelItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TAcessivelItem(QWidget* AControle, TUIItensAcessiveis* AItens, int AIndice)
        : FControle(AControle)
        , FItens(AItens)
        , FIndice(AIndice)
    {
    }

    // An item dies with its control or when the list shrinks below its index; child() only builds
    // non-negative indices.
    bool isValid() const override { return FControle && FIndice < FItens->QuantidadeItens(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FControle ? FControle->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FControle); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return FItens->PapelItem(); }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text ATexto) const override
    {
        if (ATexto == QAccessible::Name && isValid())
            return FItens->NomeItem(FIndice);
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect caixa = FItens->RetanguloItem(FIndice);
        // RetanguloItem is in control coordinates; accessible rectangles are in screen
        // coordinates, hence the mapping.
        return {FControle->mapToGlobal(caixa.topLeft()), caixa.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State estado;
        if (!isValid())
        {
            estado.invalid = true;
            return estado;
        }
        // An item is seen only while its control is (a page that is not shown hides its tabs).
        estado.invisible = !FControle->isVisible();
        estado.focusable = true;
        // Only the current item reports focus, and only while the control holds the keyboard.
        estado.focused = FControle->hasFocus() && FItens->ItemAtual() == FIndice;
        estado.disabled = !FControle->isEnabled() || !FItens->ItemDisponivel(FIndice);
        estado.busy = FItens->ItemOcupado(FIndice);
        // Radio-button items report checked; items of every other role report selected instead.
        if (FItens->PapelItem() == QAccessible::RadioButton)
        {
            estado.checkable = true;
            estado.checked = FItens->ItemMarcado(FIndice);
        }
        else
        {
            estado.selectable = true;
            estado.selected = FItens->ItemMarcado(FIndice);
        }
        return estado;
    }

    void* interface_cast(QAccessible::InterfaceType ATipo) override
    {
        // The action interface is the only extra interface an item exposes.
        return ATipo == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& AAcao) override
    {
        // Press is ignored on a dead item or a disabled control.
        if (AAcao == pressAction() && isValid() && FControle->isEnabled())
            FItens->AcionarItem(FIndice);
    }

private:
    QPointer<QWidget> FControle;
    TUIItensAcessiveis* FItens;
    int FIndice;
};

/// @brief A control made of items: its items are its accessible children, created when
/// first asked for and dropped with the control.
class TAcessivelConjunto : public QAccessibleWidget
{
public:
    TAcessivelConjunto(QWidget* AControle, TUIItensAcessiveis* AItens)
        : QAccessibleWidget(AControle, AItens->PapelConjunto())
        , FItens(AItens)
    {
    }

    ~TAcessivelConjunto() override
    {
        // Every item interface this control registered is removed with it.
        for (const auto& [indice, id] : FFilhos)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return FItens->QuantidadeItens(); }

    QAccessibleInterface* child(int AIndice) const override
    {
        if (AIndice < 0 || AIndice >= childCount())
            return nullptr;
        const auto achado = FFilhos.find(AIndice);
        if (achado != FFilhos.end())
            return QAccessible::accessibleInterface(achado->second);
        auto* item = new TAcessivelItem(widget(), FItens, AIndice);
        // The id is cached, so asking for the same index again returns the same interface.
        FFilhos[AIndice] = QAccessible::registerAccessibleInterface(item);
        return item;
    }

    int indexOfChild(const QAccessibleInterface* AFilho) const override
    {
        // Linear search over the items created so far; one never created gives -1.
        for (const auto& [indice, id] : FFilhos)
            if (QAccessible::accessibleInterface(id) == AFilho)
                return indice;
        return -1;
    }

    QAccessibleInterface* childAt(int AX, int AY) const override
    {
        // Qt passes screen coordinates; they are mapped to the control's before hit-testing the
        // item rectangles.
        const QPoint ponto = widget()->mapFromGlobal(QPoint(AX, AY));
        for (int i = 0; i < childCount(); ++i)
            if (FItens->RetanguloItem(i).contains(ponto))
                return child(i);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const int atual = FItens->ItemAtual();
        // No focus child while the control lacks focus or ItemAtual is -1.
        return widget()->hasFocus() && atual >= 0 ? child(atual) : nullptr;
    }

private:
    TUIItensAcessiveis* FItens;
    mutable std::map<int, QAccessible::Id> FFilhos;
};

QAccessibleInterface* FabricaDoKit(const QString& AClasse, QObject* AObjeto)
{
    // The class name is ignored: the first cast below that matches the object decides, so order
    // matters.
    Q_UNUSED(AClasse);
    if (auto* botao = qobject_cast<TUIBotao*>(AObjeto))
        return new TAcessivelBotao(botao);
    if (auto* item = qobject_cast<TUINavItem*>(AObjeto))
        return new TAcessivelNavItem(item);
    if (auto* acao = qobject_cast<TUIAcao*>(AObjeto))
        return new TAcessivelAcao(acao);
    if (auto* opcao = qobject_cast<TUIOpcao*>(AObjeto))
        return new TAcessivelOpcao(opcao);
    if (auto* caixa = qobject_cast<TUICaixa*>(AObjeto))
        return new TAcessivelCaixa(caixa);
    // A window built on a panel (the main window) is a window to a screen reader, not a filler.
    if (auto* painel = qobject_cast<TUIPainel*>(AObjeto); painel && painel->isWindow())
        return new QAccessibleWidget(painel, QAccessible::Window);
    if (auto* aviso = qobject_cast<TUIAviso*>(AObjeto))
        return new TAcessivelAviso(aviso);
    if (auto* rotulo = qobject_cast<TUIRotulo*>(AObjeto))
        return new TAcessivelRotulo(rotulo);
    if (auto* lista = qobject_cast<QComboBox*>(AObjeto))
        return new TAcessivelLista(lista);
    if (auto* chip = qobject_cast<TUIChip*>(AObjeto))
        return new TAcessivelTexto(chip, [chip] { return chip->Caption(); });
    // TUIItensAcessiveis is not a QObject, so only dynamic_cast can find it; the object must also
    // be a widget.
    auto* controle = qobject_cast<QWidget*>(AObjeto);
    if (auto* itens = dynamic_cast<TUIItensAcessiveis*>(AObjeto); controle && itens)
        return new TAcessivelConjunto(controle, itens);
    // Returning null leaves the object to Qt's own factories.
    return nullptr;
}

} // namespace

void InstalarAcessibilidade()
{
    // A function-local static runs its initializer only once, so repeat calls install nothing
    // more.
    static const bool instalada = [] {
        QAccessible::installFactory(FabricaDoKit);
        InstalarOrdemDeLeitura();
        return true;
    }();
    Q_UNUSED(instalada);
}

void AnunciarItemAtual(QWidget* AControle, int AIndice)
{
    // Announcements follow keyboard focus only: nothing is sent for an unfocused control or for
    // index -1.
    if (!QAccessible::isActive() || AIndice < 0 || !AControle->hasFocus())
        return;
    QAccessibleEvent evento(AControle, QAccessible::Focus);
    // The child index matches TAcessivelConjunto's child numbering, so the reader lands on that
    // item.
    evento.setChild(AIndice);
    QAccessible::updateAccessibility(&evento);
}

void AnunciarEstado(QWidget* AControle)
{
    if (!QAccessible::isActive())
        return;
    // One event flags both checked and selected as changed, so the same call serves check boxes
    // and selectable items alike.
    QAccessible::State mudou;
    mudou.checked = true;
    mudou.selected = true;
    QAccessibleStateChangeEvent evento(AControle, mudou);
    QAccessible::updateAccessibility(&evento);
}

void AnunciarMudanca(QWidget* AControle)
{
    if (!QAccessible::isActive())
        return;
    // A name-changed event makes a screen reader read the control's new text.
    QAccessibleEvent evento(AControle, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&evento);
}
