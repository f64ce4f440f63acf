#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>

class QWidget;

// Children docked to the edges of their parent in the order the builders created them,
// the way every page and dialog of the program is assembled.

enum TAlinhamento
{
    /// Placed by its owner; the layout does not move it.
    alNenhum,
    alTopo,
    alBase,
    alEsquerda,
    alDireita,
    /// Fills what the docked children leave.
    alCliente
};

/// @brief How a child sits in its parent: edge, outer margins, creation number, and
/// whether its docked length follows its content.
struct TDisposicao
{
    TAlinhamento Alinhamento = alNenhum;
    QMargins Margens;
    /// 0 for a child that no builder numbered.
    int Ordem = 0;
    /// Height (top, bottom, client) or width (left, right) taken from the content.
    bool AutoTamanho = false;
};

TDisposicao Disposicao(const QWidget* AControle);

/// @brief Docks the children: top ones from the top down, bottom ones from the bottom
/// up, then left ones from left to right, right ones from right to left, and client ones
/// in the rest. Each group keeps the order of the layout's list, which InserirNaOrdem
/// and ReordenarFilhos keep in creation order. The layout's contents margins are the
/// parent's padding. A child whose size is changed from outside re-docks its siblings.
class TLayoutAlinhado : public QLayout
{
    Q_OBJECT

public:
    explicit TLayoutAlinhado(QWidget* APai);
    ~TLayoutAlinhado() override;

    void addItem(QLayoutItem* AItem) override;
    QLayoutItem* itemAt(int AIndice) const override;
    QLayoutItem* takeAt(int AIndice) override;
    int count() const override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int ALargura) const override;
    void setGeometry(const QRect& ARetangulo) override;
    /// Also tells the parent's parent at once: an auto-sized panel's size depends on
    /// its children, so a change below must reach the layout that places the panel.
    void invalidate() override;

    /// Creation order within each edge group; unnumbered children keep their place.
    void Reordenar();

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    int AlturaConteudo(int ALargura) const;
    int LarguraConteudo() const;

    QList<QLayoutItem*> FItens;
    bool FDispondo = false;
};

/// The parent's docking layout, created when the parent has no layout yet; null when
/// the parent already has a layout of another kind.
TLayoutAlinhado* LayoutAlinhado(QWidget* APai);

/// Numbers AControle with the next creation number, makes it a child of APai (shown
/// unless it was hidden on purpose), docks it and restacks APai.
void InserirNaOrdem(QWidget* AControle, QWidget* APai);
/// Restacks APai's docked children in creation order.
void ReordenarFilhos(QWidget* APai);

void DefinirAlinhamento(QWidget* AControle, TAlinhamento AAlinhamento);
void DefinirAutoTamanho(QWidget* AControle, bool AAuto);
/// Inner padding of APainel.
void DefinirPadding(QWidget* APainel, int AEsquerda, int ATopo, int ADireita, int ABase);
/// Outer margins of AControle in its parent.
void DefinirMargens(QWidget* AControle, int AEsquerda, int ATopo, int ADireita, int ABase);
