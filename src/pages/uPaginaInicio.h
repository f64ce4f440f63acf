#pragma once

#include <array>
#include <functional>

#include <QDateTime>
#include <QString>

#include "app/uSaude.h"
#include "probes/uMyIP.h"
#include "shell/uPagina.h"

class TUIAcao;
class TUIBotao;
class TUICard;
class TUIChip;
class TUIGlifo;
class TUIListaResultados;
class TUIRotulo;
class TUITabela;

/// The public address lookup; runs on a worker. True when the service answered.
using TConsultaIPPublico = std::function<bool(TIPInfo& AInfo)>;

/// @brief The overview page: whether the connection works (a quick check of adapter,
/// router, DNS and internet), how the selected adapter is configured, four quick actions
/// and the computer's public address, which the user can hide.
class TPaginaInicio : public TPagina
{
    Q_OBJECT

public:
    explicit TPaginaInicio(TContexto& AContexto, QWidget* APai = nullptr);

    /// Starts the public address lookup the first time; starts a quick check unless one
    /// is running or the last one ended less than two minutes ago.
    void AoMostrar() override;
    void AoMudarAdaptador() override;
    void AoMudarPerfis() override;

    /// Replaces the public address lookup (TMyIP::GetInfo) before the page is shown.
    void DefinirConsultaIPPublico(TConsultaIPPublico AConsulta) { FConsultaIP = std::move(AConsulta); }

    /// A quick check of the selected adapter; nothing without one or while one runs.
    void Testar();

protected:
    void Construir() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void CriarLinhaCards(QWidget* AConteudo);
    void CriarCardSaude(QWidget* ALinha);
    void CriarCardConfig(QWidget* ALinha);
    void CriarAcoes(QWidget* AConteudo);
    void CriarIPPublico(QWidget* AConteudo);

    void DesenharSaude();
    void DesenharConfig();
    void DesenharDetalhePerfis();
    void DesenharIPPublico();
    void DisporCards();
    void AjustarTopoSaude();
    void DisporAcoes();

    void CarregarIPPublico();
    void ConcluirIPPublico(bool AObteve, const TIPInfo& AInfo);
    void AlternarIPPublico();
    void VoltarParaAutomatico();
    void SalvarComoPerfil();

    TConsultaIPPublico FConsultaIP;

    TUIPainel* FLinhaCards = nullptr;
    TUICard* FCardSaude = nullptr;
    TUIPainel* FTopoSaude = nullptr;
    TUIGlifo* FIconeSaude = nullptr;
    TUIRotulo* FLblSaude = nullptr;
    TUIRotulo* FLblSaudeSub = nullptr;
    TUIListaResultados* FListaSaude = nullptr;
    TUIBotao* FBtnTestar = nullptr;
    TUIBotao* FBtnVerDiagnostico = nullptr;
    bool FTestando = false;
    QDateTime FUltimoTeste;
    TResultadosEtapas FResultados;

    TUICard* FCardConfig = nullptr;
    TUIChip* FChipModo = nullptr;
    TUITabela* FTabelaConfig = nullptr;
    TUIBotao* FBtnAlterar = nullptr;
    TUIBotao* FBtnSalvarPerfil = nullptr;

    TUIPainel* FLinhaAcoes = nullptr;
    std::array<TUIAcao*, 4> FAcoes{};

    TUIRotulo* FLblIPPublico = nullptr;
    TUIRotulo* FLblLocal = nullptr;
    TUIBotao* FBtnOcultar = nullptr;
    QString FIPPublico;
    QString FLocalPublico;
    bool FIPCarregado = false;
    bool FIPConcluido = false;
};
