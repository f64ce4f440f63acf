#pragma once

#include <vector>

#include "shell/uPagina.h"
#include "storage/uPerfis.h"

class QMenu;
class TUIBotao;
class TUICaixa;
class TUICard;

/// @brief The saved-profiles page: a card per profile (the one the selected adapter uses
/// now marked), the system's automatic configuration and saving the present one; applies,
/// creates, edits, duplicates and deletes profiles, imports and exports them and chooses
/// whether the tray shows them.
class TPaginaPerfis : public TPagina
{
    Q_OBJECT

public:
    using TPagina::TPagina;

    void AoMostrar() override;
    void AoMudarAdaptador() override;
    void AoMudarPerfis() override;

protected:
    void Construir() override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void CriarBotoes();
    void CriarAvisoBandeja(QWidget* APai);
    void MontarCartoes();
    TUICard* NovoCartaoPerfil(const TPerfil& APerfil, int AIndice, bool AEmUso);
    TUICard* NovoCartaoSalvarAtual();
    void DisporCartoes();
    void AjustarAvisoBandeja();

    /// The profile a card's button stands for; nullptr when the index is stale.
    const TPerfil* PerfilDoIndice(int AIndice) const;
    void Aplicar(int AIndice);
    void Editar(int AIndice, bool ADuplicar);
    void Novo();
    void Excluir(int AIndice);
    void SalvarAtual();
    void Importar();
    void Exportar();
    void MostrarNaBandeja();

    TUIPainel* FConteudo = nullptr;
    TUIPainel* FGrade = nullptr;
    std::vector<TUICard*> FCartoes;
    TListaPerfis FPerfis;
    TUIBotao* FBtnArquivo = nullptr;
    QMenu* FMenuArquivo = nullptr;
    TUICard* FCardBandeja = nullptr;
    TUIRotulo* FLblBandeja = nullptr;
    TUICaixa* FChkBandeja = nullptr;
};
