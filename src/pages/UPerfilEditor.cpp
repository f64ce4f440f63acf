/*
 * Builds and runs the modal profile dialog. The static Editar chooses the starting state (a copy,
 * an edit, or a new profile seeded from the current adapter), and the constructor lays out the
 * footer and then the body. Carregar and Form move data between a TFormPerfil and the widgets.
 * Both depend on one fixed layout of the DNS list: item 0 is the router, then one item per
 * catalogue provider carrying its Id, and the last item is the custom entry. AplicarVisibilidade
 * shows or hides the manual-address panel and the custom DNS fields from the current choices.
 * Salvar validates, shows any error inline, stores the profile through the repository and accepts
 * only when that succeeds.
 */
#include "pages/UPerfilEditor.h"

#include <exception>

#include <QComboBox>
#include <QEvent>

#include "base/uTraducao.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"

namespace
{

// Client size in unscaled units; the constructor passes both through Escalar before fixing the
// dialog size, so the window cannot be resized.
constexpr int LarguraCliente = 520;
constexpr int AlturaCliente = 640;
constexpr int AlturaRodape = 60;
constexpr int AlturaCampo = 30;
constexpr int EspacoEntreOpcoes = 10;
// Group number given to both mode options, so that the two options share one group.
constexpr int GrupoModo = 1;
constexpr char16_t GlifoSalvar = 0xE74E;

/// @brief Keeps the two mode options equally wide whenever their row is resized.
class TDivisorOpcoes : public QObject
{
public:
    // Parented to the row, so the divider lives and dies with it; the filter makes every event of
    // the row pass through eventFilter below.
    TDivisorOpcoes(QWidget* ALinha, QWidget* AEsquerda)
        : QObject(ALinha)
        , FEsquerda(AEsquerda)
    {
        ALinha->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
    {
        if (AEvento->type() == QEvent::Resize)
        {
            auto* linha = static_cast<QWidget*>(AObjeto);
            // For example, a row 530 wide with a scaled gap of 10 gives (530 - 10) / 2 = 260 for
            // the left option. The manual option is docked alCliente, so it takes what remains.
            const int largura = (linha->width() - Escalar(linha, EspacoEntreOpcoes)) / 2;
            // Resizing only on a real difference avoids a resize on every pass.
            if (FEsquerda->width() != largura)
                FEsquerda->resize(largura, FEsquerda->height());
        }
        // Returning false lets the row handle its resize as usual after the option has been
        // adjusted.
        return false;
    }

private:
    QWidget* FEsquerda;
};

// Creates an empty edit, gives it a Latin-1 object name and forces its height to AlturaCampo,
// whatever height NovoEdit chose.
TUIEdit* NovoCampo(QWidget* APai, const char* ANome, int ALargura, TAlinhamento AAlinhamento)
{
    TUIEdit* campo = NovoEdit(APai, {}, ALargura, AAlinhamento);
    campo->setObjectName(QLatin1String(ANome));
    campo->resize(campo->width(), AlturaCampo);
    return campo;
}

} // namespace

// The dialog lives on the stack, so exec runs it modally and it is destroyed when Editar returns.
// With no profile and no current adapter, the form keeps the defaults set up by the constructor.
bool TFPerfilEditor::Editar(QWidget* AOwner, TContexto& AContexto, const TPerfil* APerfil, bool ADuplicar)
{
    TFPerfilEditor janela(AContexto, AOwner);
    if (APerfil && ADuplicar)
    {
        janela.Carregar(*APerfil);
        // Overrides the name that Carregar just set. FNomeOriginal stays empty, as it does for a
        // new profile.
        janela.FEdtNome->setText(NomeDaCopia(APerfil->Nome));
        janela.setWindowTitle(Traduzir(QStringLiteral("Duplicar perfil")));
    }
    else if (APerfil)
    {
        janela.Carregar(*APerfil);
        // Only an edit records the original name, which Salvar hands both to validation and to the
        // repository.
        janela.DefinirNomeOriginal(APerfil->Nome);
        janela.setWindowTitle(Preencher(Traduzir(QStringLiteral("Editar perfil — %s")), {APerfil->Nome}));
    }
    else
    {
        janela.setWindowTitle(Traduzir(QStringLiteral("Novo perfil")));
        if (const TAdaptador* atual = AContexto.Atual())
        {
            // Only Config and Icone are set; every other field keeps its default.
            TPerfil temporario;
            temporario.Config = atual->Config();
            temporario.Icone = atual->EhWiFi() ? QStringLiteral("wifi") : QStringLiteral("cabo");
            janela.Carregar(temporario);
        }
    }
    return janela.exec() == QDialog::Accepted;
}

TFPerfilEditor::TFPerfilEditor(TContexto& AContexto, QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FContexto(AContexto)
{
    setObjectName(QStringLiteral("formPerfilEditor"));
    setFont(FonteTexto(14));
    CriarRodape();
    CriarCorpo();
    setFixedSize(Escalar(this, LarguraCliente), Escalar(this, AlturaCliente));
    AplicarTemaForm(this);
    // Must run last: it reads FOpcManual and FCbbDns, which exist only after CriarCorpo.
    AplicarVisibilidade();
}

void TFPerfilEditor::CriarRodape()
{
    TUIPainel* rodape = NovoPainel(this, alBase, AlturaRodape, CorCartao);
    DefinirPadding(rodape, 20, 14, 20, 14);
    NovoPainel(this, alBase, 1, CorBorda);

    TUIBotao* salvar = NovoBotao(rodape, Traduzir(QStringLiteral("Salvar")), ubPrimario, [this] { Salvar(); },
                                 alDireita, QString(QChar(GlifoSalvar)));
    salvar->setObjectName(QStringLiteral("botaoSalvar"));
    TUIBotao* cancelar =
        NovoBotao(rodape, Traduzir(QStringLiteral("Cancelar")), ubNormal, [this] { reject(); }, alDireita);
    cancelar->setObjectName(QStringLiteral("botaoCancelar"));
    // The right margin of 10 leaves a gap between the two right-docked buttons.
    DefinirMargens(cancelar, 0, 0, 10, 0);
}

TUIRotulo* TFPerfilEditor::NovoTituloSecao(QWidget* APai, const QString& ATexto)
{
    TUIRotulo* titulo = NovoRotulo(APai, ATexto, 13, efNegrito, CorTexto, alTopo);
    DefinirMargens(titulo, 0, 10, 0, 4);
    return titulo;
}

void TFPerfilEditor::CriarCorpo()
{
    FCorpo = NovoPainel(this, alCliente, 0, CorFundo);
    FCorpo->setObjectName(QStringLiteral("corpoEditor"));
    DefinirPadding(FCorpo, 20, 8, 20, 8);

    NovoTituloSecao(FCorpo, Traduzir(QStringLiteral("Nome do perfil")));
    FEdtNome = NovoCampo(FCorpo, "edtNome", 300, alTopo);
    FEdtNome->setAccessibleName(Traduzir(QStringLiteral("Nome do perfil")));
    // The field accepts at most 50 characters.
    FEdtNome->setMaxLength(50);
    FEdtNome->setPlaceholderText(Traduzir(QStringLiteral("ex.: Trabalho, Casa, Escritório")));
    DefinirMargens(FEdtNome, 0, 0, 180, 0);

    NovoTituloSecao(FCorpo, Traduzir(QStringLiteral("Ícone")));
    FSeletorIcone = new TUISeletorIcone(FCorpo);
    FSeletorIcone->setObjectName(QStringLiteral("seletorIcone"));
    FSeletorIcone->setAccessibleName(Traduzir(QStringLiteral("Ícone")));
    FSeletorIcone->setToolTip(Traduzir(QStringLiteral("Escolha o ícone que aparece no cartão do perfil")));
    FSeletorIcone->resize(Escalar(this, 460), Escalar(this, 44));
    DefinirAlinhamento(FSeletorIcone, alTopo);
    InserirNaOrdem(FSeletorIcone, FCorpo);

    CriarModo(FCorpo);
    CriarManual(FCorpo);
    CriarDns(FCorpo);

    // Hidden until Salvar finds an error; the text wraps within the body's width.
    FLblErro = NovoRotulo(FCorpo, {}, 13, {}, CorErro, alTopo);
    FLblErro->setObjectName(QStringLiteral("lblErro"));
    FLblErro->DefinirLayout(ltEsquerda | ltTopo | ltQuebra);
    DefinirMargens(FLblErro, 0, 12, 0, 0);
    FLblErro->hide();
}

void TFPerfilEditor::CriarModo(QWidget* APai)
{
    NovoTituloSecao(APai, Traduzir(QStringLiteral("Como obter o endereço IP")));
    FLinhaModo = NovoPainel(APai, alTopo, 70);
    FOpcAuto = NovaOpcao(FLinhaModo, QStringLiteral("opcAuto"), Traduzir(QStringLiteral("Automático")),
                         Traduzir(QStringLiteral("O roteador escolhe o IP.")), GrupoModo, alEsquerda);
    DefinirMargens(FOpcAuto, 0, 0, EspacoEntreOpcoes, 0);
    FOpcManual = NovaOpcao(FLinhaModo, QStringLiteral("opcManual"), Traduzir(QStringLiteral("Manual (IP fixo)")),
                           Traduzir(QStringLiteral("Você define o IP.")), GrupoModo, alCliente);
    // Keeps FOpcAuto at half the row whenever the row resizes.
    new TDivisorOpcoes(FLinhaModo, FOpcAuto);
    // Both options are connected, so switching in either direction updates the panels.
    connect(FOpcAuto, &TUIOpcao::OnMudou, this, [this] { AplicarVisibilidade(); });
    connect(FOpcManual, &TUIOpcao::OnMudou, this, [this] { AplicarVisibilidade(); });
}

void TFPerfilEditor::CriarManual(QWidget* APai)
{
    FPainelManual = NovoPainel(APai, alTopo, 136);
    FPainelManual->setObjectName(QStringLiteral("painelManual"));
    NovoTituloSecao(FPainelManual, Traduzir(QStringLiteral("Endereço IP")));
    TUIPainel* linhaIP = NovoPainel(FPainelManual, alTopo, AlturaCampo);
    FEdtIP = NovoCampo(linhaIP, "edtIP", 160, alEsquerda);
    FEdtIP->setAccessibleName(Traduzir(QStringLiteral("Endereço IP")));
    FCbbPrefixo = NovaLista(linhaIP, QStringLiteral("cbbPrefixo"), 64, alEsquerda);
    FCbbPrefixo->setAccessibleName(Traduzir(QStringLiteral("Tamanho da rede")));
    for (int prefixo = PrefixoMinimoEditor; prefixo <= PrefixoMaximoEditor; ++prefixo)
        FCbbPrefixo->addItem(QStringLiteral("/%1").arg(prefixo));
    // The combo index is the prefix minus PrefixoMinimoEditor; with a minimum of 8, prefix 24
    // would sit at index 16.
    FCbbPrefixo->setCurrentIndex(PrefixoPadraoEditor - PrefixoMinimoEditor);
    DefinirMargens(FCbbPrefixo, 6, 0, 0, 0);
    NovoTituloSecao(FPainelManual, Traduzir(QStringLiteral("Roteador (gateway)")));
    FEdtGateway = NovoCampo(FPainelManual, "edtGateway", 160, alTopo);
    FEdtGateway->setAccessibleName(Traduzir(QStringLiteral("Roteador (gateway)")));
    DefinirMargens(FEdtGateway, 0, 0, 320, 0);
}

void TFPerfilEditor::CriarDns(QWidget* APai)
{
    TUIRotulo* titulo = NovoTituloSecao(APai, Traduzir(QStringLiteral("Servidor DNS")));
    FCbbDns = NovaLista(APai, QStringLiteral("cbbDns"), 300, alTopo);
    titulo->DefinirControle(FCbbDns);
    FCbbDns->setMaxVisibleItems(14);
    DefinirMargens(FCbbDns, 0, 0, 180, 0);
    FCbbDns->addItem(Traduzir(QStringLiteral("Do roteador (automático)")));
    for (const TDns& provedor : FContexto.ListaDns.List())
        FCbbDns->addItem(Preencher(QStringLiteral("%s (%s)"), {provedor.Name, provedor.Ip1}), provedor.Id);
    FCbbDns->addItem(Traduzir(QStringLiteral("Personalizado…")));
    // Choosing or leaving the last (custom) item shows or hides the custom fields.
    connect(FCbbDns, &QComboBox::currentIndexChanged, this, [this] { AplicarVisibilidade(); });

    FPainelDnsCustom = NovoPainel(APai, alTopo, 60);
    FPainelDnsCustom->setObjectName(QStringLiteral("painelDnsCustom"));
    DefinirMargens(FPainelDnsCustom, 0, 8, 0, 0);
    // Builds one 180-wide left-docked column, with a caption above a field, and returns the field.
    const auto coluna = [this](const QString& ATitulo, const char* ANome) {
        TUIPainel* painel = NovoPainel(FPainelDnsCustom, alEsquerda, 180);
        NovoRotulo(painel, ATitulo, 12, {}, CorTextoSecundario, alTopo);
        TUIEdit* campo = NovoCampo(painel, ANome, 160, alTopo);
        campo->setAccessibleName(ATitulo);
        DefinirMargens(campo, 0, 2, 20, 0);
        return campo;
    };
    FEdtDns1 = coluna(Traduzir(QStringLiteral("Primário")), "edtDns1");
    FEdtDns2 = coluna(Traduzir(QStringLiteral("Secundário (opcional)")), "edtDns2");
}

void TFPerfilEditor::AplicarVisibilidade()
{
    FPainelManual->setVisible(FOpcManual->Marcado());
    FPainelDnsCustom->setVisible(FCbbDns->currentIndex() == FCbbDns->count() - 1);
    // Lays out the body again after the visibility changes.
    ReordenarFilhos(FCorpo);
}

void TFPerfilEditor::Carregar(const TPerfil& APerfil)
{
    const TFormPerfil form = FormDoPerfil(APerfil, FContexto.ListaDns);
    FEdtNome->setText(form.Nome);
    const int icone = IndiceIcone(form.Icone);
    // If the stored icon name is not among the known icons (index below 0), the substitute icon
    // for the profile's mode is shown instead.
    FSeletorIcone->DefinirIndice(icone >= 0 ? icone : IndiceIcone(IconeSubstituto(APerfil.Config.Modo)));
    FOpcAuto->DefinirMarcado(form.Automatico);
    FOpcManual->DefinirMarcado(form.Manual);
    FEdtIP->setText(form.IP);
    // The inverse of the mapping in Form: the index is the prefix minus PrefixoMinimoEditor.
    FCbbPrefixo->setCurrentIndex(form.Prefixo - PrefixoMinimoEditor);
    FEdtGateway->setText(form.Gateway);
    switch (form.Dns)
    {
    case fdRoteador:
        FCbbDns->setCurrentIndex(0);
        break;
    case fdProvedor:
        // The provider's item is found through the Id stored as its data.
        FCbbDns->setCurrentIndex(FCbbDns->findData(form.Provedor->Id));
        break;
    case fdPersonalizado:
        FCbbDns->setCurrentIndex(FCbbDns->count() - 1);
        break;
    }
    FEdtDns1->setText(form.Dns1);
    FEdtDns2->setText(form.Dns2);
    // Runs after every field is set, so the panels match the loaded choices.
    AplicarVisibilidade();
}

TFormPerfil TFPerfilEditor::Form() const
{
    TFormPerfil form;
    form.Nome = FEdtNome->text();
    // The selector's index picks the icon's name from IconesPerfil.
    form.Icone = QLatin1String(IconesPerfil()[static_cast<std::size_t>(FSeletorIcone->Indice())].Nome);
    form.Manual = FOpcManual->Marcado();
    form.Automatico = FOpcAuto->Marcado();
    form.IP = FEdtIP->text();
    form.Prefixo = FCbbPrefixo->currentIndex() + PrefixoMinimoEditor;
    form.Gateway = FEdtGateway->text();
    const int dns = FCbbDns->currentIndex();
    const auto& provedores = FContexto.ListaDns.List();
    // The custom item is tested first because it is the last index. With 3 providers, the items
    // are 0 (router), 1–3 (providers) and 4 (custom), so index 2 maps to provider 1. Index 0
    // leaves form.Dns at its default.
    if (dns == FCbbDns->count() - 1)
        form.Dns = fdPersonalizado;
    else if (dns >= 1 && dns <= static_cast<int>(provedores.size()))
    {
        form.Dns = fdProvedor;
        form.Provedor = &provedores[static_cast<std::size_t>(dns - 1)];
    }
    form.Dns1 = FEdtDns1->text();
    form.Dns2 = FEdtDns2->text();
    return form;
}

void TFPerfilEditor::Salvar()
{
    // Without a repository, Salvar does nothing and the dialog stays open.
    if (!FContexto.Perfis)
        return;
    TRepositorioPerfis& perfis = *FContexto.Perfis;
    const TFormPerfil form = Form();
    try
    {
        // The callback lets validation ask the repository whether a name exists. FNomeOriginal is
        // empty for new and duplicated profiles.
        const QString erro =
            ValidarFormPerfil(form, FNomeOriginal, [&perfis](const QString& ANome) { return perfis.Existe(ANome); });
        if (!erro.isEmpty())
        {
            // The error appears under the fields and the body is laid out again; the typed values
            // stay.
            FLblErro->DefinirTexto(erro);
            FLblErro->show();
            ReordenarFilhos(FCorpo);
            return;
        }
        // Either validation or this store may throw; both cases are caught below.
        perfis.Salvar(PerfilDoForm(form), FNomeOriginal);
    }
    catch (const std::exception& erro)
    {
        // The dialog stays open with what was typed.
        TViewMensagens::Erro(QString::fromUtf8(erro.what()));
        return;
    }
    // The dialog is accepted only after the store succeeds, so Editar returns true only then.
    accept();
}
