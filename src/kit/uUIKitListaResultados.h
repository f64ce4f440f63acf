#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "base/uEstado.h"
#include "kit/uUIKitAcessivel.h"

/// @brief One check result of a TUIListaResultados, owned by the list.
struct TUIResultado
{
    TUIEstado Estado = ueNenhum;
    QString Titulo;
    QString Detalhe;
    QString Valor;
};

/// @brief A vertical list of check results: a state circle, a title, an optional detail
/// line and a value at the right. Transparent; docked to the top or bottom (or not
/// docked) it is as high as its items. It takes neither focus nor mouse.
class TUIListaResultados : public QWidget, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUIListaResultados(QWidget* APai = nullptr);
    ~TUIListaResultados() override;

    /// Appends an item; neither sizes nor repaints (see Atualizar).
    TUIResultado* Adicionar(TUIEstado AEstado, const QString& ATitulo, const QString& ADetalhe = {},
                            const QString& AValor = {});
    void Limpar();
    /// Sizes the height, then repaints.
    void Atualizar();
    int Count() const;
    TUIResultado* Item(int AIndice) const;

    int AlturaItem() const { return FAlturaItem; }
    void DefinirAlturaItem(int AAltura);
    bool ComSeparador() const { return FComSeparador; }
    void DefinirComSeparador(bool AComSeparador);

    QAccessible::Role PapelConjunto() const override { return QAccessible::List; }
    QAccessible::Role PapelItem() const override { return QAccessible::ListItem; }
    int QuantidadeItens() const override { return Count(); }
    /// Title, state word, detail and value: "Roteador, OK, 192.168.0.1, 2 ms".
    QString NomeItem(int AIndice) const override;
    QRect RetanguloItem(int AIndice) const override;
    int ItemAtual() const override { return -1; }
    bool ItemMarcado(int) const override { return false; }
    bool ItemOcupado(int AIndice) const override;
    void AcionarItem(int) override {}

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    void DesenharItem(QPainter& APintor, const TUIResultado& AItem, int AY, bool AUltimo) const;

    std::vector<std::unique_ptr<TUIResultado>> FItens;
    int FAlturaItem = 44;
    bool FComSeparador = true;
};
