/*
 * Keeps speed test results in table VELOCIDADE on a connection the caller owns, and reads them
 * back as a list or as one aggregate row. The constructor creates the table when missing, so it
 * must run before any other call. Each method prepares its own statement. Times are stored as text
 * from TextoDataHora and read back with LerDataHora, and Listar sorts by that text.
 */
#include "storage/uVelocidades.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "storage/uBanco.h"

namespace
{
// Reads the current row by column name, so it does not depend on the column order of SELECT *.
TTesteVelocidade TesteDaLinha(const SQLite::Statement& AConsulta)
{
    TTesteVelocidade teste;
    teste.Id = AConsulta.getColumn("Id").getInt64();
    teste.DataHora = LerDataHora(QString::fromUtf8(AConsulta.getColumn("DataHora").getText()));
    teste.Placa = QString::fromUtf8(AConsulta.getColumn("Placa").getText());
    teste.DownloadMbps = AConsulta.getColumn("Download").getDouble();
    teste.UploadMbps = AConsulta.getColumn("Upload").getDouble();
    teste.LatenciaMs = AConsulta.getColumn("Latencia").getInt();
    return teste;
}
} // namespace

TRepositorioVelocidades::TRepositorioVelocidades(SQLite::Database& AConexao)
    : FConexao(AConexao)
{
    // AUTOINCREMENT stops SQLite from reusing an Id after Excluir or Limpar, so a newer test
    // always has a larger Id.
    FConexao.exec("CREATE TABLE IF NOT EXISTS VELOCIDADE (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                  "DataHora VARCHAR(20) NOT NULL, Placa VARCHAR(100), Download REAL, Upload REAL, "
                  "Latencia INTEGER)");
}

void TRepositorioVelocidades::Salvar(const TTesteVelocidade& ATeste)
{
    SQLite::Statement insercao(FConexao,
                               "INSERT INTO VELOCIDADE (DataHora, Placa, Download, Upload, Latencia) "
                               "VALUES (:D, :P, :DL, :UL, :L)");
    insercao.bind(":D", TextoDataHora(ATeste.DataHora).toStdString());
    insercao.bind(":P", ATeste.Placa.toStdString());
    insercao.bind(":DL", ATeste.DownloadMbps);
    insercao.bind(":UL", ATeste.UploadMbps);
    insercao.bind(":L", ATeste.LatenciaMs);
    insercao.exec();
}

std::vector<TTesteVelocidade> TRepositorioVelocidades::Listar(int ALimite) const
{
    // When two tests share the same DataHora text, Id DESC puts the later insert first.
    std::string sql = "SELECT * FROM VELOCIDADE ORDER BY DataHora DESC, Id DESC";
    // ALimite is an int, so it is appended only as digits; for example, 20 adds " LIMIT 20", while
    // 0 or less lists every test.
    if (ALimite > 0)
        sql += " LIMIT " + std::to_string(ALimite);

    std::vector<TTesteVelocidade> testes;
    SQLite::Statement consulta(FConexao, sql);
    while (consulta.executeStep())
        testes.push_back(TesteDaLinha(consulta));
    return testes;
}

TResumoVelocidade TRepositorioVelocidades::Resumo() const
{
    SQLite::Statement consulta(FConexao,
                               "SELECT COUNT(*) AS N, AVG(Download) AS DL, AVG(Upload) AS UL, "
                               "AVG(Latencia) AS LT, MAX(Download) AS MAXDL, MIN(Download) AS MINDL "
                               "FROM VELOCIDADE");
    // An aggregate without GROUP BY always yields exactly one row, even on an empty table, so one
    // step is enough.
    consulta.executeStep();
    TResumoVelocidade resumo;
    resumo.Quantidade = consulta.getColumn("N").getInt();
    // With no rows the AVG, MAX and MIN columns are NULL, so returning here leaves those fields at
    // zero.
    if (resumo.Quantidade <= 0)
        return resumo;
    resumo.MediaDownload = consulta.getColumn("DL").getDouble();
    resumo.MediaUpload = consulta.getColumn("UL").getDouble();
    resumo.MediaLatencia = consulta.getColumn("LT").getDouble();
    resumo.MelhorDownload = consulta.getColumn("MAXDL").getDouble();
    resumo.PiorDownload = consulta.getColumn("MINDL").getDouble();
    return resumo;
}

void TRepositorioVelocidades::Excluir(int64_t AId)
{
    SQLite::Statement exclusao(FConexao, "DELETE FROM VELOCIDADE WHERE Id = :I");
    exclusao.bind(":I", AId);
    exclusao.exec();
}

void TRepositorioVelocidades::Limpar()
{
    // Removes only the rows; the AUTOINCREMENT counter keeps counting from where it was.
    FConexao.exec("DELETE FROM VELOCIDADE");
}
