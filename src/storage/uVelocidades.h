#pragma once

#include <cstdint>
#include <vector>

#include <QDateTime>
#include <QString>

namespace SQLite
{
class Database;
}

// The history of speed tests, in the same database as the profiles.

/// One stored speed test.
struct TTesteVelocidade
{
    /// Given by the database; 0 for a test not yet saved.
    int64_t Id = 0;
    /// Local time when the test ended; invalid (null) when the stored text could not be read.
    QDateTime DataHora;
    /// Name of the adapter that was selected; may be empty.
    QString Placa;
    double DownloadMbps = 0;
    double UploadMbps = 0;
    int LatenciaMs = 0;
};

/// Aggregate over every stored test; all zero when there is none.
struct TResumoVelocidade
{
    int Quantidade = 0;
    double MediaDownload = 0;
    double MediaUpload = 0;
    double MediaLatencia = 0;
    double MelhorDownload = 0;
    double PiorDownload = 0;
};

/// The speed history store (table VELOCIDADE) on the profile store's connection, which it
/// does not own. Database errors arrive as SQLite::Exception.
class TRepositorioVelocidades
{
public:
    explicit TRepositorioVelocidades(SQLite::Database& AConexao);

    void Salvar(const TTesteVelocidade& ATeste);
    /// Newest first (by time, then by Id); at most ALimite tests when ALimite is above 0.
    std::vector<TTesteVelocidade> Listar(int ALimite = 0) const;
    TResumoVelocidade Resumo() const;
    void Excluir(int64_t AId);
    void Limpar();

private:
    SQLite::Database& FConexao;
};
