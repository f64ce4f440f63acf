/*
 * Owns the adapter list with a pointer to the selected entry, and forwards the main window's
 * services to the window set by DefinirJanela, doing nothing while none is set. It also names DNS
 * servers and configurations for display and finds the profile matching the selected adapter.
 */
#include "app/uContexto.h"

#include "base/uTraducao.h"

TContexto::TContexto() = default;

TContexto::TContexto(const QString& ACaminhoIni)
    : Config(ACaminhoIni)
{
}

// The speed store borrows the profile store's connection, so it goes first.
TContexto::~TContexto()
{
    Velocidades.reset();
    Perfis.reset();
}

void TContexto::DefinirAdaptadores(TListaAdaptadores ALista, const QString& ASelecionado)
{
    // FAtual points into FAdaptadores, so it is cleared before the list is replaced and cannot
    // dangle in between.
    FAtual = nullptr;
    FAdaptadores = std::move(ALista);
    Selecionar(ASelecionado);
}

void TContexto::Selecionar(const QString& ANome)
{
    FAtual = nullptr;
    for (const TAdaptador& adaptador : FAdaptadores)
        if (MesmoNome(adaptador.Nome, ANome))
        {
            FAtual = &adaptador;
            return;
        }
    // An unknown or empty name falls back to the first adapter; an empty list leaves no selection.
    if (!FAdaptadores.empty())
        FAtual = &FAdaptadores.front();
}

void TContexto::Navegar(TPaginaId APagina) const
{
    if (FJanela)
        FJanela->Navegar(APagina);
}

bool TContexto::Aplicar(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns) const
{
    return FJanela && FJanela->Aplicar(ANova, ANomePerfil, AApenasDns);
}

bool TContexto::AplicarPerfil(const TPerfil& APerfil) const
{
    // The wizard may rebuild the list APerfil belongs to: work on a copy.
    const TPerfil perfil = APerfil;
    if (!Aplicar(perfil.Config, {}, false))
        return false;
    // Without a profile store the profile is still reported as applied and the change notice still
    // goes out.
    if (Perfis)
        Perfis->MarcarUso(perfil.Nome);
    PerfisMudaram();
    return true;
}

void TContexto::Recarregar() const
{
    if (FJanela)
        FJanela->Recarregar();
}

QString TContexto::SugerirIP() const
{
    return FJanela ? FJanela->SugerirIP() : QString();
}

void TContexto::Diagnosticar() const
{
    if (FJanela)
        FJanela->Diagnosticar();
}

void TContexto::MedirVelocidade() const
{
    if (FJanela)
        FJanela->MedirVelocidade();
}

void TContexto::PerfisMudaram() const
{
    if (FJanela)
        FJanela->PerfisMudaram();
}

QString TContexto::NomeDoServidorDns(const QString& AIp) const
{
    if (AIp.isEmpty())
        return {};
    if (const TDns* provedor = ListaDns.PorIP(AIp))
        return provedor->Name;
    // A catalog provider wins first; the selected adapter's router address then reads as Roteador,
    // and any other address is shown as given.
    if (FAtual && MesmoNome(AIp, FAtual->Gateway))
        return Traduzir(QStringLiteral("Roteador"));
    return AIp;
}

QString TContexto::NomeDoDns(const TConfigIP& AConfig) const
{
    if (AConfig.DnsAutomatico || AConfig.Dns1.isEmpty())
        return Traduzir(QStringLiteral("Do roteador"));
    return NomeDoServidorDns(AConfig.Dns1);
}

QString TContexto::DescreverModo(const TConfigIP& AConfig)
{
    return AConfig.Modo == miManual ? Traduzir(QStringLiteral("IP fixo (manual)"))
                                    : Traduzir(QStringLiteral("IP automático (DHCP)"));
}

const TPerfil* TContexto::PerfilEmUso(const TListaPerfis& APerfis) const
{
    if (!FAtual)
        return nullptr;
    const TConfigIP atual = FAtual->Config();
    // Address and DNS must both match; the pointer is into APerfis and lives only as long as that
    // list.
    for (const TPerfil& perfil : APerfis)
        if (perfil.Config.MesmoEndereco(atual) && perfil.Config.MesmoDns(atual))
            return &perfil;
    return nullptr;
}
