/*
 * Tests TElevacaoWindows, which starts the helper program elevated and passes it arguments and
 * input through a pipe, along with UsarCanalDoPrograma and the Windows network description. Lancar
 * returns a TLancamento whose Saida is parsed by LerResultadoDoRoteiro. When the copy is still
 * running, the TLancamento also carries a Confirmacao, and only Confirmar lets the copy write its
 * mark file. The last test installs a fixed inventory as the global service and removes it at the
 * end, so later tests do not see it.
 */
#include <gtest/gtest.h>

#include <memory>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "app/uModoElevado.h"
#include "base/uServico.h"
#include "network/uAplicar.h"
#include "platform/windows/uElevacaoWindows.h"
#include "platform/windows/uExecutorWindows.h"
#include "uInventarioFixo.h"

namespace
{
// Resolved against the current folder once, when the file's statics are initialised.
const QString Ajudante = QFileInfo(QStringLiteral(TALVANE_AJUDANTE)).absoluteFilePath();
// The elevation switch in slash form.
const QString Chave = QLatin1Char('/') + QLatin1String(ElevationSwitch);

// The helper's copy ends with this code on an ERRO message.
constexpr int CodigoDoErro = 9;

class ElevacaoWindows : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FPasta.isValid()); }
    // A path inside the per-test temporary folder, so each test starts with no mark.
    QString Marca() const { return FPasta.filePath(QStringLiteral("confirmado")); }

    QTemporaryDir FPasta;
};

// Waits, a bounded while, for the copy that is left running to write its mark.
bool MarcaEscrita(const QString& AMarca)
{
    // Up to 600 waits of 50 ms, about 30 seconds, before giving up.
    for (int i = 0; i < 600 && !QFile::exists(AMarca); ++i)
        QThread::msleep(50);
    return QFile::exists(AMarca);
}
} // namespace

// Under Wine, runas starts the copy at once (its user is an administrator): the whole path
// of the pipe runs, the prompt excepted.
TEST_F(ElevacaoWindows, CopiaRecebeArgumentosEEntradaPeloCanalEAguardaAConfirmacao)
{
    TElevacaoWindows elevacao(Ajudante);
    // Arguments with a space, quotes and a trailing backslash check that quoting survives the
    // trip. The mark path is made native so the copy receives a Windows path.
    const QStringList argumentos{Chave, QDir::toNativeSeparators(Marca()), "com espaço", "aspas \"x\" e barra\\"};
    TLancamento lancamento = elevacao.Lancar(argumentos, "primeira linha\nsegunda\nFIM\n");
    ASSERT_TRUE(lancamento.Iniciado) << lancamento.Erro.toStdString();
    EXPECT_EQ(lancamento.Codigo, CodigoSucesso);
    const TResultadoRecebido resultado = LerResultadoDoRoteiro(lancamento.Saida);
    EXPECT_TRUE(resultado.Completo) << lancamento.Saida.toStdString();
    EXPECT_EQ(resultado.Estado, ResultadoOK);
    // The switch is not echoed back: the expected texts are the arguments after it, followed by
    // the input lines before FIM.
    EXPECT_EQ(resultado.Textos, argumentos.mid(1) + QStringList({"primeira linha", "segunda"}));
    ASSERT_NE(lancamento.Confirmacao, nullptr);
    // The mark must not exist before Confirmar is called, which shows that the copy waits for the
    // confirmation.
    EXPECT_FALSE(QFile::exists(Marca()));
    lancamento.Confirmacao->Confirmar();
    EXPECT_TRUE(MarcaEscrita(Marca()));
}

TEST_F(ElevacaoWindows, CopiaQueTerminaEntregaOCodigoESemConfirmacao)
{
    TElevacaoWindows elevacao(Ajudante);
    const TLancamento lancamento = elevacao.Lancar({Chave, Marca()}, "ERRO\nFIM\n");
    ASSERT_TRUE(lancamento.Iniciado) << lancamento.Erro.toStdString();
    // The copy ended on its own, so its exit code comes back and no confirmation is offered.
    EXPECT_EQ(lancamento.Codigo, CodigoDoErro);
    EXPECT_EQ(lancamento.Confirmacao, nullptr);
    EXPECT_EQ(LerResultadoDoRoteiro(lancamento.Saida).Estado, ResultadoErro);
}

TEST(ElevacaoWindowsSemPrograma, NaoIniciaEDizPorque)
{
    TElevacaoWindows elevacao(QStringLiteral("C:\\nao\\existe.exe"));
    const TLancamento lancamento = elevacao.Lancar({Chave}, "FIM\n");
    EXPECT_FALSE(lancamento.Iniciado);
    EXPECT_FALSE(lancamento.Erro.isEmpty());
}

TEST(UsarCanalDoPrograma, SemUmCanalDoProcessoPaiOsArgumentosFicamInteiros)
{
    // A name of the talvane- form with 32 hex digits, whose pipe this process creates itself.
    const QString nome = QStringLiteral("\\\\.\\pipe\\talvane-0123456789abcdef0123456789abcdef");
    // This test's own pipe: its server is this process, not the one that started it.
    const TIdentificador canal(::CreateNamedPipeW(reinterpret_cast<LPCWSTR>(nome.utf16()), PIPE_ACCESS_DUPLEX,
                                                  PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(canal.Valido());
    const QStringList casos[] = {
        {Chave, "selo"},
        {Chave, "selo", ChaveCanal},
        {Chave, "selo", ChaveCanal, "\\\\.\\pipe\\outro"},
        {Chave, "selo", ChaveCanal, "\\\\.\\pipe\\talvane-ffffffffffffffffffffffffffffffff"},
        {Chave, "selo", ChaveCanal, nome},
    };
    // Each list is expected back unchanged, including the one naming this process's own pipe.
    for (const QStringList& argumentos : casos)
        EXPECT_EQ(UsarCanalDoPrograma(argumentos), argumentos) << argumentos.join(' ').toStdString();
}

TEST(DescricaoRedeWindows, InterfacePeloIndiceEListadaPeloIndice)
{
    TServico<IInventarioAdaptadores>::Instalar(std::make_shared<TInventarioFixo>());
    TDescricaoRedeWindows descricao;
    const std::optional<TSistemaRede> sistema = descricao.Descrever(QStringLiteral("ethernet 2"));
    ASSERT_TRUE(sistema.has_value());
    // The adapter is named by its index as text, not by its friendly name.
    EXPECT_EQ(sistema->Interface, "12");
    EXPECT_TRUE(sistema->EmDhcp);
    EXPECT_TRUE(sistema->ConexaoNM.isEmpty());
    EXPECT_FALSE(descricao.Descrever(QStringLiteral("Wi-Fi")).has_value());

    EXPECT_TRUE(TAmbienteRoteiro::InterfaceListada(QStringLiteral("12")));
    // Only the exact index passes. Another index, the friendly name and a GUID are all refused.
    for (const char* outra : {"13", "1", "Ethernet 2", "{4D36E972-E325-11CE-BFC1-08002BE10318}"})
        EXPECT_FALSE(TAmbienteRoteiro::InterfaceListada(QString::fromUtf8(outra))) << outra;
    // Clears the global service so later tests do not see the fixed inventory.
    TServico<IInventarioAdaptadores>::Instalar(nullptr);
}
