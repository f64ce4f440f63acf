#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "app/uContexto.h"

/// @brief A main window that only writes down what the pages, dialogs and tray ask of it.
class TJanelaFalsa : public IJanelaPrincipal
{
public:
    struct TAplicacao
    {
        TConfigIP Config;
        QString NomePerfil;
        bool ApenasDns = false;
    };

    std::vector<TPaginaId> Navegacoes;
    std::vector<TAplicacao> Aplicacoes;
    /// What Aplicar answers.
    bool Aplicou = false;
    /// Runs inside each Aplicar, as the main window reads the adapters again there.
    std::function<void()> AoAplicar;
    /// Runs inside each PerfisMudaram, as the main window tells the pages there.
    std::function<void()> AoMudarPerfis;
    /// What SugerirIP answers.
    QString Sugestao;
    int Recargas = 0;
    int Sugestoes = 0;
    int Diagnosticos = 0;
    int Medicoes = 0;
    int AvisosDePerfis = 0;

    void Navegar(TPaginaId APagina) override { Navegacoes.push_back(APagina); }
    bool Aplicar(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns) override
    {
        Aplicacoes.push_back({ANova, ANomePerfil, AApenasDns});
        if (AoAplicar)
            AoAplicar();
        return Aplicou;
    }
    void Recarregar() override { ++Recargas; }
    QString SugerirIP() override
    {
        ++Sugestoes;
        return Sugestao;
    }
    void Diagnosticar() override { ++Diagnosticos; }
    void MedirVelocidade() override { ++Medicoes; }
    void PerfisMudaram() override
    {
        ++AvisosDePerfis;
        if (AoMudarPerfis)
            AoMudarPerfis();
    }
};
