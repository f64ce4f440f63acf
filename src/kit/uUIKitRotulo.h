#pragma once

#include <QPointer>
#include <QWidget>

#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitPaleta.h"

/// @brief A transparent text label. Text is shown as given ("&" included, never rich
/// text). Word-wrapped, it reports its height for a width, so docked labels re-flow when
/// their parent is resized; with auto size on and not docked it sizes itself.
class TUIRotulo : public QWidget
{
    Q_OBJECT

public:
    explicit TUIRotulo(QWidget* APai = nullptr);

    QString Texto() const { return FTexto; }
    void DefinirTexto(const QString& ATexto);
    /// Default: CorTexto.
    TCor CorDoTexto() const { return FCor; }
    void DefinirCor(const TCor& ACor);
    /// Horizontal and vertical placement; ltReticencias elides what does not fit.
    void DefinirLayout(TLayoutTexto ALayout);
    TLayoutTexto Layout() const { return FLayout; }
    bool Quebra() const { return FQuebra; }
    void DefinirQuebra(bool AQuebra);
    /// The control this label is the caption of: a screen reader reads the two together, as
    /// it does a label and its buddy.
    QWidget* Controle() const { return FControle; }
    void DefinirControle(QWidget* AControle) { FControle = AControle; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int ALargura) const override;

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void resizeEvent(QResizeEvent* AEvento) override;
    void changeEvent(QEvent* AEvento) override;

private:
    void ConteudoMudou();

    QString FTexto;
    TCor FCor;
    TLayoutTexto FLayout = ltEsquerda | ltTopo;
    bool FQuebra = false;
    QPointer<QWidget> FControle;
};
