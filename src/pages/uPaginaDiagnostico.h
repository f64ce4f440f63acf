#pragma once

#include <array>
#include <functional>

#include "probes/uVelocidadeRede.h"
#include "probes/uVerificacao.h"
#include "shell/uPagina.h"

class TUIAbas;
class TUIAviso;
class TUIBotao;
class TUICadeia;
class TUIRotulo;
class TUITabela;

/// @brief The diagnostics page: where the connection stops when the internet does not
/// work (the check chain over the selected adapter, drawn as five links, and a notice that
/// names the problem with up to two remedies), and below it the advanced tools behind
/// tabs: the speed test with its history, and the adapter's details.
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
    void CriarAbaPendente(QWidget* AAba);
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
};
