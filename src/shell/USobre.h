#pragma once

#include <QDialog>

class TUICard;
class TUIPainel;
class QScrollArea;

/// @brief The help window: the five pages in one line each, automatic against fixed
/// addressing, links to further reading, the privacy policy and the maker's site, and the
/// program's version.
class TFSobre : public QDialog
{
    Q_OBJECT

public:
    explicit TFSobre(QWidget* AOwner = nullptr);

    /// Builds the window, shows it modally and frees it when it closes.
    static void Mostrar(QWidget* AOwner);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void CriarRodape();
    void CriarFaixa();
    void CriarConteudo();
    void CriarComoUsar(TUIPainel* AConteudo);
    void CriarComparacao(TUIPainel* AConteudo);
    void CriarSaibaMais(TUIPainel* AConteudo);
    void IgualarCartoes();

    TUIPainel* FLinhaCartoes = nullptr;
    TUICard* FCartaoAutomatico = nullptr;
};
