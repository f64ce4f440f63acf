#pragma once

#include <array>
#include <vector>

#include <QDialog>

#include "storage/uVelocidades.h"

class TContexto;
class TUIBotao;
class TUICard;
class TUIGraficoVelocidade;
class TUIPainel;
class TUIRotulo;
class TUITabela;

/// @brief Every speed test kept on this computer: averages and the best download on four
/// cards, the latest tests as bars, all of them in a table (newest first); exports them as
/// a report or clears them.
class TFHistoricoVelocidade : public QDialog
{
    Q_OBJECT

public:
    TFHistoricoVelocidade(QWidget* AOwner, TContexto& AContexto);

    /// Shows the window modally and frees it; true when the history was cleared.
    static bool Mostrar(QWidget* AOwner, TContexto& AContexto);

    /// Reads the history again and shows it.
    void Carregar();
    /// Asks, then clears the whole history.
    void Limpar();
    void Exportar();
    bool Mudou() const { return FMudou; }

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void CriarRodape();
    void CriarConteudo();
    void DisporCards();
    void Resumo();

    TContexto& FContexto;
    std::vector<TTesteVelocidade> FTestes;
    bool FMudou = false;
    TUIRotulo* FLblSub = nullptr;
    TUIPainel* FLinhaCards = nullptr;
    std::array<TUICard*, 4> FCards{};
    std::array<TUIRotulo*, 4> FValores{};
    TUIGraficoVelocidade* FGrafico = nullptr;
    TUITabela* FTabela = nullptr;
    TUIBotao* FBtnExportar = nullptr;
    TUIBotao* FBtnLimpar = nullptr;
};
