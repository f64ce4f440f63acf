#pragma once

#include <optional>

#include <QDialog>
#include <QString>

#include "app/uAutenticacao.h"

class TUIEdit;

/// @brief The password prompt the program shows itself where the desktop runs no
/// authentication agent: which program asks and why, whose password, the error of the
/// previous try, and the field. "Autenticar" (or Enter) accepts; "Cancelar" or Esc cancels,
/// and so does the prompt itself once ADesistencia is cancelled or PrazoSenhaMs have passed
/// on the program's clock since it was built.
class TFSenha : public QDialog
{
    Q_OBJECT

public:
    explicit TFSenha(const TPedidoSenha& APedido, QWidget* ADono = nullptr, TToken ADesistencia = {});

    /// The password typed, taken out of the field, which is left empty.
    QString TirarSenha();

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    /// Cancels the prompt when the request was given up or its time is over.
    void VerificarDesistencia();

    TUIEdit* FSenha = nullptr;
    TToken FDesistencia;
    qint64 FInicio = 0;
};

/// @brief IPedidoSenha through TFSenha, shown modally on the user-interface thread while
/// the asking thread waits.
class TPedidoSenhaPorDialogo final : public IPedidoSenha
{
public:
    std::optional<QString> PedirSenha(const TPedidoSenha& APedido, const TToken& ADesistencia) override;
};
