#include <gtest/gtest.h>

#include <memory>

#include <QBuffer>

#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "app/uSistema.h"
#include "network/uAplicar.h"
#include "network/uComandos.h"
#include "platform/windows/uElevacaoWindows.h"
#include "uInventarioFixo.h"

// The elevated copy's script with Windows' lines: netsh naming adapters by the index the
// inventory lists, checked by the copy's own inventory lookup.

namespace
{
TConfigIP Fixa()
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = QStringLiteral("192.168.0.50");
    config.Mascara = QStringLiteral("255.255.255.0");
    config.Gateway = QStringLiteral("192.168.0.1");
    config.DnsAutomatico = false;
    config.Dns1 = QStringLiteral("1.1.1.1");
    config.Dns2 = QStringLiteral("8.8.8.8");
    return config;
}

class TElevadoJa final : public IElevacao
{
public:
    bool ProcessoElevado() override { return true; }
    TLancamento Lancar(const QStringList&, const QByteArray&) override { return {}; }
};

/// The script run against the inventory of Ethernet 2 (index 12), in a process that is elevated already.
// Not elevated: keeps what the program would send to its copy, and reports a refused prompt.
class TElevacaoGuardada final : public IElevacao
{
public:
    QByteArray Entrada;

    bool ProcessoElevado() override { return false; }
    TLancamento Lancar(const QStringList&, const QByteArray& AEntrada) override
    {
        Entrada = AEntrada;
        TLancamento lancamento;
        lancamento.Iniciado = true;
        lancamento.Codigo = CodigoElevacaoRecusada;
        return lancamento;
    }
};

class RoteiroNetsh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TSistema sistema;
        sistema.Inventario = std::make_shared<TInventarioFixo>();
        sistema.DescricaoRede = std::make_shared<TDescricaoRedeWindows>();
        sistema.Elevacao = std::make_shared<TElevadoJa>();
        InstalarSistema(sistema);
    }
    void TearDown() override
    {
        OnElevateProc = nullptr;
        InstalarSistema({});
    }

    // The copy's environment with its real inventory check and a runner that records.
    TAmbienteRoteiro Ambiente()
    {
        TAmbienteRoteiro ambiente;
        ambiente.Executar = [this](const QStringList& APalavras, int, QString&) {
            FExecutados << APalavras.join(' ');
            return 0;
        };
        ambiente.AguardarEntrada = [](QIODevice&, int) { return false; };
        ambiente.Retorno = nullptr;
        return ambiente;
    }

    int Rodar(const QByteArray& AMensagem)
    {
        QByteArray entradaBytes = AMensagem;
        QBuffer entrada(&entradaBytes);
        entrada.open(QIODevice::ReadOnly);
        FResultado.clear();
        QBuffer saida(&FResultado);
        saida.open(QIODevice::WriteOnly);
        return ExecutarRoteiro(entrada, saida, SeloDoRoteiro(AMensagem), Ambiente());
    }

    QStringList FExecutados;
    QByteArray FResultado;
};

QString SemOpcional(const QString& ALinha)
{
    return ALinha.startsWith(QLatin1Char('?')) ? ALinha.mid(1) : ALinha;
}
} // namespace

TEST_F(RoteiroNetsh, LinhasDaPlacaListadaRodamEmOrdem)
{
    TSistemaRede sistema;
    sistema.Interface = QStringLiteral("12");
    const QStringList linhas = MontarComandos(sistema, Fixa(), false);
    ASSERT_EQ(Rodar(MensagemDoRoteiro(linhas)), CodigoSucesso) << FResultado.toStdString();
    QStringList esperados;
    for (const QString& linha : linhas)
        esperados << SemOpcional(linha);
    EXPECT_EQ(FExecutados, esperados);
    EXPECT_EQ(FResultado, "OK\nFIM\n");
}

TEST_F(RoteiroNetsh, OutraPlacaOutroDialetoOuNomeRecusamTudo)
{
    const QString valida = QStringLiteral("netsh interface ipv4 set dnsservers name=12 source=dhcp");
    const QString recusadas[] = {
        QStringLiteral("netsh interface ipv4 set dnsservers name=13 source=dhcp"),
        QStringLiteral("netsh interface ipv4 set dnsservers name=Ethernet source=dhcp"),
        QStringLiteral("netsh interface ipv4 set dnsservers name=\"Ethernet 2\" source=dhcp"),
        QStringLiteral("ip -4 addr flush dev eth0"),
    };
    for (const QString& linha : recusadas)
    {
        FExecutados.clear();
        EXPECT_EQ(Rodar(MensagemDoRoteiro({valida, linha})), CodigoRoteiroRecusado) << linha.toStdString();
        EXPECT_TRUE(FExecutados.isEmpty());
    }
    EXPECT_EQ(Rodar(MensagemDoRoteiro({valida}, TRetornoRoteiro{"13", {valida}})), CodigoRoteiroRecusado);
}

// Without the program's word, the lines of the previous configuration run.
TEST_F(RoteiroNetsh, SemConfirmacaoAsLinhasDeRetornoRodam)
{
    TSistemaRede sistema;
    sistema.Interface = QStringLiteral("12");
    const QStringList mudanca = MontarComandos(sistema, Fixa(), false);
    const QStringList retorno = MontarComandos(sistema, TConfigIP::Automatica(), false);
    EXPECT_EQ(Rodar(MensagemDoRoteiro(mudanca, TRetornoRoteiro{"12", retorno})), CodigoRetornado);
    ASSERT_EQ(FExecutados.size(), mudanca.size() + retorno.size());
    EXPECT_EQ(FExecutados.mid(mudanca.size()),
              (QStringList{"netsh interface ipv4 set address name=12 source=dhcp",
                           "netsh interface ipv4 set dnsservers name=12 source=dhcp"}));
}

// Already elevated, the program applies the change in its own process, naming the adapter
// by the index its description found.
TEST_F(RoteiroNetsh, AplicarPeloNomeDaPlacaUsaOIndice)
{
    OnElevateProc = TratadorDoRoteiro(Ambiente());
    TResultadoAplicar resultado;
    AplicarConfiguracao(QStringLiteral("Ethernet 2"), Fixa(), resultado, true);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    EXPECT_EQ(FExecutados,
              (QStringList{"netsh interface ipv4 set dnsservers name=12 source=static address=1.1.1.1 register=primary "
                           "validate=no",
                           "netsh interface ipv4 add dnsservers name=12 address=8.8.8.8 index=2 validate=no"}));
}

// The copy is told how to put Ethernet 2 back as it is now (from DHCP), in netsh's lines;
// a refused prompt is the user's cancel.
TEST_F(RoteiroNetsh, RetornoComAsLinhasDaConfiguracaoAtualEPromptRecusadoCancela)
{
    auto elevacao = std::make_shared<TElevacaoGuardada>();
    TSistema sistema;
    sistema.Inventario = std::make_shared<TInventarioFixo>();
    sistema.DescricaoRede = std::make_shared<TDescricaoRedeWindows>();
    sistema.Elevacao = elevacao;
    InstalarSistema(sistema);
    OnElevateProc = TratadorDoRoteiro(Ambiente());
    TResultadoAplicar resultado;
    AplicarConfiguracao(QStringLiteral("Ethernet 2"), Fixa(), resultado, false);
    EXPECT_TRUE(resultado.Cancelado);
    EXPECT_FALSE(resultado.Sucesso);
    TSistemaRede indice;
    indice.Interface = QStringLiteral("12");
    EXPECT_EQ(elevacao->Entrada, MensagemDoRoteiro(MontarComandos(indice, Fixa(), false),
                                                   TRetornoRoteiro{"12", MontarComandos(indice, TConfigIP::Automatica(), false)}));
    EXPECT_TRUE(FExecutados.isEmpty());
}
