#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

#include "network/uRede.h"

namespace SQLite
{
class Database;
}

// Saved profiles in the local database and their exchange file.

/// A saved profile: a named configuration with its last use and its icon.
class TPerfil
{
public:
    QString Nome;
    TConfigIP Config;
    /// Local time of the last apply; an invalid (null) date-time means never used.
    QDateTime UltimoUso;
    /// Key of the profile's icon; may be empty or unknown (the pages show a default glyph).
    QString Icone;

    TPerfil Clonar() const { return *this; }
};

/// Owning list of profiles, in the store's order.
using TListaPerfis = std::vector<TPerfil>;

/// The longest profile name, as the profile editor takes it.
inline constexpr int TamanhoMaximoNomePerfil = 50;

/// Why ANome cannot name a profile, in the user's language; empty when it can. The name is
/// judged as stored: trimmed (ApararTexto), then at most TamanhoMaximoNomePerfil characters,
/// without control characters, line separators or bidirectional overrides.
QString ProblemaDoNomeDePerfil(const QString& ANome);

/// How long an operation waits for another connection's lock before failing.
inline constexpr std::chrono::milliseconds EsperaBancoOcupado{1500};

/// The profile store (table ENDERECOS). It owns the database connection, which the speed
/// history store shares. Every error arrives as an exception whose message can be shown:
/// SQLite::Exception from the database, std::runtime_error from the exchange file and from
/// a name that breaks the rules of ProblemaDoNomeDePerfil.
///
/// Names are trimmed the same way wherever they enter (ApararTexto). After every change of
/// the profiles the store writes a last good copy of the database beside it
/// (CaminhoDaCopiaBoa); a database found damaged when opened is moved aside and that copy
/// takes its place.
class TRepositorioPerfis
{
public:
    /// Opens (creating when missing) the database at ABanco, whose folder must exist, and
    /// brings the schema up to date. A file that is not a database, a database locked for
    /// longer than AEspera or a missing folder raise SQLite::Exception naming the file.
    /// A database that fails SQLite's quick check is renamed to a "danificado" file beside
    /// it and replaced by the last good copy (or, without one, by an empty database);
    /// AvisoDeRecuperacao then tells the user.
    explicit TRepositorioPerfis(const QString& ABanco,
                                std::chrono::milliseconds AEspera = EsperaBancoOcupado);
    ~TRepositorioPerfis();

    TRepositorioPerfis(const TRepositorioPerfis&) = delete;
    TRepositorioPerfis& operator=(const TRepositorioPerfis&) = delete;

    SQLite::Database& Conexao() const;

    /// Most recently used first, then never used ones by name.
    TListaPerfis Listar() const;
    bool Existe(const QString& ANome) const;
    /// Stores APerfil, replacing the profile of the same name in any letter case; a non-empty
    /// ANomeAnterior of another name is removed (a rename). All or nothing.
    void Salvar(const TPerfil& APerfil, const QString& ANomeAnterior = QString());
    void Excluir(const QString& ANome);
    void MarcarUso(const QString& ANome);

    /// Writes every profile to the exchange file AArquivo; a failed export leaves any
    /// previous file of that name as it was.
    void Exportar(const QString& AArquivo) const;
    /// Stores the profiles of the exchange file AArquivo and returns how many were stored.
    /// A file it cannot use, a profile name included, raises before anything is stored.
    int Importar(const QString& AArquivo);

    /// What the user must be told about the opening: which file was damaged, where it was
    /// moved and what took its place; empty after an ordinary opening.
    QString AvisoDeRecuperacao() const;

private:
    bool AbrirConexao(std::chrono::milliseconds AEspera);
    void RecuperarDoDano(std::chrono::milliseconds AEspera);
    void AtualizarEsquema();
    bool SomenteLeitura() const;
    void SalvarLinha(const TPerfil& APerfil, const QString& ANomeAnterior);
    template <typename TMudanca>
    void Mudar(TMudanca AMudanca);
    void GuardarCopiaBoa() const;

    QString FArquivo;
    QString FAviso;
    std::unique_ptr<SQLite::Database> FConexao;
};

/// The last good copy of the database ABanco: the same name with ".copia" added.
QString CaminhoDaCopiaBoa(const QString& ABanco);

/// The line that tells when a profile was last used, as seen at AAgora.
QString TextoUltimoUso(const QDateTime& AUltimoUso,
                       const QDateTime& AAgora = QDateTime::currentDateTime());
