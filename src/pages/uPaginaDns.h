#pragma once

#include <vector>

#include "app/uRankingDns.h"
#include "shell/uPagina.h"

class TUIBotao;
class TUICard;
class TUIListaDns;
class TUIRotulo;

/// @brief The DNS page: how fast each public DNS service of the catalogue and the router's
/// own DNS answer from this network, which one the selected adapter uses and which one is
/// fastest, what each offers; applies the chosen one (only the DNS) through the wizard.
class TPaginaDns : public TPagina
{
    Q_OBJECT

public:
    using TPagina::TPagina;

    /// Measures when the rows were not measured since they were last built.
    void AoMostrar() override;
    /// Builds the rows for the adapter again and measures them when the page is visible.
    void AoMudarAdaptador() override;

protected:
    void Construir() override;

private:
    void CriarBotoes(QWidget* APai);
    void MontarLinhas();
    void MostrarLinhas();
    void MostrarSelecao();
    void MedirTodos();
    void ReceberTempo(int ARodada, int ALinha, const QString& AEndereco, const TResultadoTempo& AResultado);
    void TerminarMedicao();
    void AplicarLinha(int ALinha);

    std::vector<TLinhaDns> FLinhas;
    TUIListaDns* FLista = nullptr;
    TUICard* FCardLista = nullptr;
    TUIRotulo* FLblMedido = nullptr;
    TUIBotao* FBtnMedir = nullptr;
    TUIRotulo* FLblSelNome = nullptr;
    TUIRotulo* FLblSelDesc = nullptr;
    TUIRotulo* FLblRodape = nullptr;
    TUIBotao* FBtnAplicar = nullptr;
    TUIBotao* FBtnAuto = nullptr;
    /// Measurements of the current round still running.
    int FMedindo = 0;
    /// The rows were measured since they were last built.
    bool FMedido = false;
    /// The round of measurements answers belong to: a new round or new rows make the
    /// answers of the old ones stale.
    int FRodada = 0;
};
