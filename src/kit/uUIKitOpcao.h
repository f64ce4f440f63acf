#pragma once

#include "kit/uUIKitControle.h"

/// @brief A radio-like option card with a title and a detail. Marking one unmarks the
/// others of the same group under the same parent.
class TUIOpcao : public TUIControleFocavel
{
    Q_OBJECT

public:
    explicit TUIOpcao(QWidget* APai = nullptr);

    QString Titulo() const { return FTitulo; }
    void DefinirTitulo(const QString& ATitulo);
    QString Detalhe() const { return FDetalhe; }
    void DefinirDetalhe(const QString& ADetalhe);
    int Grupo() const { return FGrupo; }
    void DefinirGrupo(int AGrupo);
    bool Marcado() const { return FMarcado; }
    /// Marking raises OnMudou (from code as from a click); unmarking only repaints.
    void DefinirMarcado(bool AMarcado);

signals:
    void OnMudou(TUIOpcao* ASender);

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    /// Space marks; the arrow keys move to the option before or after in the group and
    /// mark it, as radio buttons do.
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    QString FTitulo;
    QString FDetalhe;
    int FGrupo = 0;
    bool FMarcado = false;
};
