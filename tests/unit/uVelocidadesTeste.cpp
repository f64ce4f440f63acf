/*
 * Tests the speed-test history store against a real SQLite file in a fresh temporary folder per
 * test, opened the way the program opens it: the profile repository owns the connection and the
 * speed repository works on it. Records are told apart by their download value, so the order of a
 * listing can be checked in one comparison. The tests cover newest-first ordering, list limits,
 * the summary's averages and extremes, deletion, rows whose stored fields cannot be read, and
 * reopening the file.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include "storage/uPerfis.h"
#include "storage/uVelocidades.h"

namespace
{
// Only the fields the tests vary are parameters; the adapter is fixed at "Wi-Fi" and Id is left
// unset, because the store assigns its own identifiers.
TTesteVelocidade Teste(const QDateTime& ADataHora, double ADownload, double AUpload = 10, int ALatencia = 20)
{
    TTesteVelocidade teste;
    teste.DataHora = ADataHora;
    teste.Placa = "Wi-Fi";
    teste.DownloadMbps = ADownload;
    teste.UploadMbps = AUpload;
    teste.LatenciaMs = ALatencia;
    return teste;
}

// Month and year are fixed and times fall on whole hours, so the day and then the hour decide the
// order of a listing.
QDateTime Dia(int ADia, int AHora = 12)
{
    return QDateTime(QDate(2024, 5, ADia), QTime(AHora, 0, 0));
}

// Reduces a listing to its download values, since each test gives every saved record a distinct
// download that acts as its label.
std::vector<double> Downloads(const std::vector<TTesteVelocidade>& ATestes)
{
    std::vector<double> valores;
    for (const TTesteVelocidade& teste : ATestes)
        valores.push_back(teste.DownloadMbps);
    return valores;
}

// The speed store on the profile store's connection, as the program opens them.
class HistoricoDeVelocidade : public ::testing::Test
{
protected:
    // Members are built in declaration order: the folder must exist before the profile store opens
    // db.sdb inside it.
    QTemporaryDir FPasta;
    TRepositorioPerfis FPerfis{FPasta.filePath("db.sdb")};
    // Declared after FPerfis, so it is built after the connection exists and destroyed before it.
    TRepositorioVelocidades FHistorico{FPerfis.Conexao()};
};
} // namespace

// With no rows, every summary field is zero, including the averages that would otherwise divide by
// a count of zero.
TEST_F(HistoricoDeVelocidade, TabelaVaziaDaListaVaziaEResumoZerado)
{
    EXPECT_TRUE(FHistorico.Listar().empty());
    const TResumoVelocidade resumo = FHistorico.Resumo();
    EXPECT_EQ(resumo.Quantidade, 0);
    EXPECT_EQ(resumo.MediaDownload, 0);
    EXPECT_EQ(resumo.MediaUpload, 0);
    EXPECT_EQ(resumo.MediaLatencia, 0);
    EXPECT_EQ(resumo.MelhorDownload, 0);
    EXPECT_EQ(resumo.PiorDownload, 0);
}

TEST_F(HistoricoDeVelocidade, SalvarListarEResumir)
{
    // Saved out of time order, so that the listing below can show it sorts by DataHora, newest
    // first, and not by insertion.
    FHistorico.Salvar(Teste(Dia(1, 9), 101.5, 20, 10));
    TTesteVelocidade semPlaca = Teste(Dia(2, 23), 50, 40, 31);
    semPlaca.Placa.clear();
    // A caller-supplied Id is not kept: the check below expects the stored Id to differ from 77.
    semPlaca.Id = 77;
    FHistorico.Salvar(semPlaca);
    FHistorico.Salvar(Teste(Dia(1, 10), 300, 30, 4));

    const std::vector<TTesteVelocidade> testes = FHistorico.Listar();
    ASSERT_EQ(testes.size(), 3u);
    // Expected order: day 2 at 23:00, then day 1 at 10:00, then day 1 at 09:00.
    EXPECT_EQ(testes[0].DataHora, Dia(2, 23));
    EXPECT_TRUE(testes[0].Placa.isEmpty());
    EXPECT_NE(testes[0].Id, 77);
    EXPECT_EQ(testes[0].UploadMbps, 40);
    EXPECT_EQ(testes[0].LatenciaMs, 31);
    EXPECT_EQ(testes[1].DataHora, Dia(1, 10));
    EXPECT_EQ(testes[2].Placa, "Wi-Fi");
    EXPECT_EQ(testes[2].DownloadMbps, 101.5);

    const TResumoVelocidade resumo = FHistorico.Resumo();
    EXPECT_EQ(resumo.Quantidade, 3);
    // Worked: download (101.5 + 50 + 300) / 3 = 150.5, upload (20 + 40 + 30) / 3 = 30, latency (10
    // + 31 + 4) / 3 = 15.
    EXPECT_DOUBLE_EQ(resumo.MediaDownload, 150.5);
    EXPECT_DOUBLE_EQ(resumo.MediaUpload, 30);
    EXPECT_DOUBLE_EQ(resumo.MediaLatencia, 15);
    EXPECT_EQ(resumo.MelhorDownload, 300);
    EXPECT_EQ(resumo.PiorDownload, 50);
}

TEST_F(HistoricoDeVelocidade, LimiteDaListagem)
{
    for (int dia = 1; dia <= 7; ++dia)
        FHistorico.Salvar(Teste(Dia(dia), dia));
    // A limit of zero or below returns every row, and a limit above the row count returns all
    // seven.
    const struct
    {
        int Limite;
        std::vector<double> Esperado;
    } casos[] = {
        {0, {7, 6, 5, 4, 3, 2, 1}},
        {-3, {7, 6, 5, 4, 3, 2, 1}},
        {5, {7, 6, 5, 4, 3}},
        {1, {7}},
        {50, {7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Downloads(FHistorico.Listar(caso.Limite)), caso.Esperado) << caso.Limite;
}

// All three share one timestamp, so the tie is settled by save order, the most recent save first.
TEST_F(HistoricoDeVelocidade, NoMesmoSegundoOUltimoSalvoVemPrimeiro)
{
    FHistorico.Salvar(Teste(Dia(3), 1));
    FHistorico.Salvar(Teste(Dia(3), 2));
    FHistorico.Salvar(Teste(Dia(3), 3));
    EXPECT_EQ(Downloads(FHistorico.Listar()), (std::vector<double>{3, 2, 1}));
}

TEST_F(HistoricoDeVelocidade, ExcluirELimpar)
{
    FHistorico.Salvar(Teste(Dia(1), 1));
    FHistorico.Salvar(Teste(Dia(2), 2));
    const int64_t maisNovo = FHistorico.Listar().at(0).Id;

    // Deleting an identifier that matches no row leaves both rows and raises nothing.
    FHistorico.Excluir(maisNovo + 1000);
    EXPECT_EQ(FHistorico.Listar().size(), 2u);
    FHistorico.Excluir(maisNovo);
    EXPECT_EQ(Downloads(FHistorico.Listar()), std::vector<double>{1});

    FHistorico.Limpar();
    EXPECT_TRUE(FHistorico.Listar().empty());
    // Identifiers are never reused after a deletion.
    FHistorico.Salvar(Teste(Dia(3), 3));
    EXPECT_GT(FHistorico.Listar().at(0).Id, maisNovo);
}

TEST_F(HistoricoDeVelocidade, DataIlegivelViraDataNula)
{
    // Bypasses Salvar and writes raw SQL, so the table holds a date text that does not parse and
    // NULLs in text and number columns.
    FPerfis.Conexao().exec("INSERT INTO VELOCIDADE (DataHora, Placa, Download, Upload, Latencia) "
                           "VALUES ('ontem à noite', NULL, NULL, 5, 7)");
    const std::vector<TTesteVelocidade> testes = FHistorico.Listar();
    ASSERT_EQ(testes.size(), 1u);
    // On reading, the unparseable date becomes an invalid QDateTime, a NULL adapter an empty
    // string and a NULL download 0.
    EXPECT_FALSE(testes[0].DataHora.isValid());
    EXPECT_TRUE(testes[0].Placa.isEmpty());
    EXPECT_EQ(testes[0].DownloadMbps, 0);
    EXPECT_EQ(testes[0].LatenciaMs, 7);
}

TEST_F(HistoricoDeVelocidade, ReabrirOBancoMantemOHistorico)
{
    FHistorico.Salvar(Teste(Dia(1), 42));
    // A second repository pair on the same file sees the row, so Salvar leaves it written to the
    // file and readable from a separate connection.
    TRepositorioPerfis outraAbertura(FPasta.filePath("db.sdb"));
    TRepositorioVelocidades outroHistorico(outraAbertura.Conexao());
    EXPECT_EQ(Downloads(outroHistorico.Listar()), std::vector<double>{42});
}
