#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QDateTime>

#include "app/uPingRota.h"
#include "probes/uNetTools.h"
#include "probes/uVelocidadeRede.h"
#include "probes/uVerificacao.h"
#include "shell/uPagina.h"

class QComboBox;
class QTimer;
class TUIAbas;
class TUIAviso;
class TUIBotao;
class TUICadeia;
class TUIEdit;
class TUIGraficoPing;
class TUIRotulo;
class TUITabela;

/// @brief The diagnostics page: where the connection stops when the internet does not
/// work (the check chain over the selected adapter, drawn as five links, and a notice that
/// names the problem with up to two remedies), and below it the advanced tools behind
/// tabs: the speed test with its history, a continuous ping with its chart, the route to a
/// site hop by hop, and the adapter's details.
class TPaginaDiagnostico : public TPagina
{
    Q_OBJECT

public:
    /// Runs a speed test; blocks, so it runs in the background (the default is the real one).
    using TMedidor = std::function<TResultadoVelocidade(TToken ACancelar, TProgressoVelocidade AProgresso)>;

    /// The tabs of the tools card, in strip order.
    enum TAba
    {
        abVelocidade,
        abPing,
        abRota,
        abDetalhes
    };

    explicit TPaginaDiagnostico(TContexto& AContexto, QWidget* APai = nullptr);
    ~TPaginaDiagnostico() override;

    /// Starts a connection test; nothing while one runs or with no adapter selected.
    void Testar();
    /// Selects the speed tab and starts a speed test unless one runs.
    void MedirVelocidade();
    /// Replaces the speed test the page runs (tests and screenshots).
    void DefinirMedidor(TMedidor AMedidor) { FMedidor = std::move(AMedidor); }

    void AoMostrar() override;
    void AoMudarAdaptador() override;
    void AoPedirDiagnostico() override { Testar(); }
    void AoPedirVelocidade() override { MedirVelocidade(); }

    bool Testando() const { return FTestando; }
    bool MedindoVelocidade() const { return FMedindoVelocidade; }
    /// A continuous ping goes on (its timer runs).
    bool Pingando() const;
    /// An echo of the continuous ping is on its way (ticks pass by meanwhile).
    bool EcoEmVoo() const { return FPingOcupado; }
    bool Rastreando() const { return FRastreando; }
    /// The action codes bound to the notice's two buttons (0 for none).
    int Acao1() const { return FAcao1; }
    int Acao2() const { return FAcao2; }

protected:
    void Construir() override;

private:
    void CriarCadeia(QWidget* AConteudo);
    void CriarFerramentas(QWidget* AConteudo);
    void CriarAbaVelocidade(QWidget* AAba);
    void CriarAbaDetalhes(QWidget* AAba);
    void CriarAbaPing(QWidget* AAba);
    void CriarAbaRota(QWidget* AAba);
    /// The target row both tools start with: label, edit box and protocol list, named after
    /// ANome ("edt…", "cbbFamilia…"); the caller adds its buttons.
    QWidget* CriarLinhaDestino(QWidget* AAba, const char* ANome, const QString& ATexto, TUIEdit*& AEdit,
                               QComboBox*& ALista);
    void MostrarAba();

    void AtualizarCadeia();
    void MostrarAviso(TUIEstado AEstado, const QString& ATitulo, const QString& ATexto, int AAcao1, int AAcao2);
    void AtualizarVeredito();
    void ExecutarAcao(int ACodigo);

    void AlternarVelocidade();
    void ProgressoVelocidade(const QString& AFase, double AMbps);
    void TerminarVelocidade(const TResultadoVelocidade& AResultado);
    void SalvarTeste(const TResultadoVelocidade& AResultado);
    void AtualizarMedia();
    void AbrirHistorico();
    void AtualizarDetalhes();

    void AlternarPing();
    void PulsarPing();
    void ResponderPing(int AGeracao, const TResultadoPing& AResultado);
    void ExportarPing();

    void AlternarRota();
    void ResolverRota(int AGeracao, const TEnderecoIP& AEndereco);
    void SondarRota(int AGeracao, int ANumero);
    void MostrarSalto(int AGeracao, const TSalto& ASalto);
    void PararRota();
    void ExportarRota();

    TMedidor FMedidor;

    TUIBotao* FBtnTestar = nullptr;
    TUICadeia* FCadeia = nullptr;
    TUIAviso* FAviso = nullptr;
    TUIBotao* FBtnAcao1 = nullptr;
    TUIBotao* FBtnAcao2 = nullptr;
    bool FTestando = false;
    TResultadosEtapas FResultados;
    int FAcao1 = 0;
    int FAcao2 = 0;
    TUIAbas* FAbas = nullptr;
    std::array<QWidget*, abDetalhes + 1> FPaginasAbas{};

    TUIRotulo* FLblDownload = nullptr;
    TUIRotulo* FLblUpload = nullptr;
    TUIRotulo* FLblLatencia = nullptr;
    TUIRotulo* FLblVelStatus = nullptr;
    TUIRotulo* FLblDaPara = nullptr;
    TUIBotao* FBtnVelocidade = nullptr;
    TUIBotao* FBtnHistorico = nullptr;
    TUIRotulo* FLblMediaVel = nullptr;
    /// Set to stop the running test; the running test keeps its own reference.
    TToken FCancelarVelocidade;
    bool FMedindoVelocidade = false;

    TUITabela* FTabelaPlaca = nullptr;

    TUIEdit* FEdtPing = nullptr;
    QComboBox* FCbbFamiliaPing = nullptr;
    TUIBotao* FBtnPing = nullptr;
    TUIBotao* FBtnExportarPing = nullptr;
    TUIGraficoPing* FGrafico = nullptr;
    TUIRotulo* FLblPingStats = nullptr;
    QTimer* FTimerPing = nullptr;
    bool FPingOcupado = false;
    /// Raised at every start, so that an echo sent before a stop is never counted in the
    /// run that follows it.
    int FPingId = 0;
    TEstatisticasPing FPing;
    std::vector<TAmostraPing> FAmostras;
    QString FPingDestino;
    QDateTime FPingInicio;
    QDateTime FPingFim;

    TUIEdit* FEdtRota = nullptr;
    QComboBox* FCbbFamiliaRota = nullptr;
    TUIBotao* FBtnRota = nullptr;
    TUIBotao* FBtnExportarRota = nullptr;
    TUITabela* FTabelaRota = nullptr;
    bool FRastreando = false;
    /// Generation of the current trace; raising it abandons any trace in flight.
    int FRotaId = 0;
    TEnderecoIP FRotaEndereco;
    QString FRotaDestino;
    QDateTime FRotaHora;
};
