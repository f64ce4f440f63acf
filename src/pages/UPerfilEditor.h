#pragma once

#include <QDialog>
#include <QString>

#include "app/uContexto.h"
#include "app/uEdicaoPerfil.h"

class QComboBox;
class TUIEdit;
class TUIOpcao;
class TUIPainel;
class TUIRotulo;
class TUISeletorIcone;

/// @brief The profile editor: name, icon, automatic or fixed address, DNS servers. It
/// checks what was typed, stores the profile (renaming an edited one) and closes.
class TFPerfilEditor : public QDialog
{
    Q_OBJECT

public:
    /// Edits APerfil, or a copy of it when ADuplicar, or a new profile when APerfil is null;
    /// true when the dialog stored the profile.
    static bool Editar(QWidget* AOwner, TContexto& AContexto, const TPerfil* APerfil, bool ADuplicar);

    TFPerfilEditor(TContexto& AContexto, QWidget* AOwner = nullptr);

    /// Fills the form with APerfil as the user would find it.
    void Carregar(const TPerfil& APerfil);
    /// The profile being edited keeps this name unless the user changes it.
    void DefinirNomeOriginal(const QString& ANome) { FNomeOriginal = ANome; }
    /// What the fields hold now.
    TFormPerfil Form() const;

private:
    void CriarRodape();
    void CriarCorpo();
    void CriarModo(QWidget* APai);
    void CriarManual(QWidget* APai);
    void CriarDns(QWidget* APai);
    TUIRotulo* NovoTituloSecao(QWidget* APai, const QString& ATexto);
    void AplicarVisibilidade();
    void Salvar();

    TContexto& FContexto;
    TUIPainel* FCorpo = nullptr;
    TUISeletorIcone* FSeletorIcone = nullptr;
    TUIEdit* FEdtNome = nullptr;
    TUIPainel* FLinhaModo = nullptr;
    TUIOpcao* FOpcAuto = nullptr;
    TUIOpcao* FOpcManual = nullptr;
    TUIPainel* FPainelManual = nullptr;
    TUIEdit* FEdtIP = nullptr;
    QComboBox* FCbbPrefixo = nullptr;
    TUIEdit* FEdtGateway = nullptr;
    QComboBox* FCbbDns = nullptr;
    TUIPainel* FPainelDnsCustom = nullptr;
    TUIEdit* FEdtDns1 = nullptr;
    TUIEdit* FEdtDns2 = nullptr;
    TUIRotulo* FLblErro = nullptr;
    QString FNomeOriginal;
};
