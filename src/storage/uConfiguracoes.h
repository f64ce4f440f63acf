#pragma once

#include <memory>

#include <QString>

class QSettings;

// The user's settings that survive between runs.

/// The four settings, held in memory, loaded on creation and written together by Salvar.
/// Stored with QSettings("Quimbra", "Talvane"), or in an INI file given to the constructor.
class TConfiguracoes
{
public:
    TConfiguracoes();
    /// Keeps the settings in the INI file at ACaminhoIni instead of the user's settings.
    explicit TConfiguracoes(QString ACaminhoIni);

    /// Reads every stored value; a missing value, or one that is not of its kind (text where
    /// a number is expected), keeps what is in memory.
    void Carregar();
    /// Writes all four values. A location that cannot be written is silently left alone.
    void Salvar() const;

    bool MostrarNaBandeja() const { return FMostrarNaBandeja; }
    void DefinirMostrarNaBandeja(bool AValor) { FMostrarNaBandeja = AValor; }
    bool OcultarIPPublico() const { return FOcultarIPPublico; }
    void DefinirOcultarIPPublico(bool AValor) { FOcultarIPPublico = AValor; }
    QString UltimoAdaptador() const { return FUltimoAdaptador; }
    void DefinirUltimoAdaptador(const QString& AValor) { FUltimoAdaptador = AValor; }
    /// 0 follows the system, 1 light, 2 dark; other stored values are kept as they are.
    int Tema() const { return FTema; }
    void DefinirTema(int AValor) { FTema = AValor; }

private:
    std::unique_ptr<QSettings> AbrirChave() const;

    QString FCaminhoIni;
    bool FMostrarNaBandeja = true;
    bool FOcultarIPPublico = false;
    QString FUltimoAdaptador;
    int FTema = 0;
};
