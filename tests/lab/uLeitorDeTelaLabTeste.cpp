#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/uRede.h"
#include "uLaboratorio.h"

// The program as a person with a screen reader and no mouse uses it, in the lab's client:
// tests/lab/leitor_de_tela.py reads the accessible tree over AT-SPI and walks the change
// path with keys only; here, the lab's adapter must then hold the fixed address it typed.

namespace
{

std::string NaRede(int AHost)
{
    const uint32_t rede = IPParaInteiro(QString::fromStdString(Laboratorio().Variavel("LAN_ROTEADOR"))) & 0xFFFFFF00u;
    return InteiroParaIP(rede | static_cast<uint32_t>(AHost)).toStdString();
}

TSaidaComando NoCliente(const std::vector<std::string>& AComando)
{
    const TSaidaComando saida = Laboratorio().ExecutarNoCliente(AComando);
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    return saida;
}

} // namespace

TEST(LeitorDeTela, ArvoreDoProgramaEMudancaDeIPSoComTeclas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "os testes do laboratório precisam de root";
    const std::string roteador = Laboratorio().Variavel("LAN_ROTEADOR");
    const std::string fixo = NaRede(77);
    // Before: the lab's DHCP lease, nothing at the address the keys will type.
    ASSERT_NE(NoCliente({"ip", "-4", "-o", "addr", "show", "dev", "eth0"}).Saida.find("dynamic"), std::string::npos);
    ASSERT_EQ(NoCliente({"ip", "-4", "-o", "addr", "show", "dev", "eth0"}).Saida.find(" " + fixo + "/"),
              std::string::npos);

    // A display and a session bus of its own, inside the client (with the lab's own /run,
    // where a DHCP client started by the program would write); the script bounds itself.
    const TSaidaComando leitor = Laboratorio().ExecutarIsoladoNoCliente(
        {"xvfb-run", "--auto-servernum", "--server-args=-screen 0 1366x768x24 -nolisten tcp", "dbus-run-session", "--",
         "/usr/bin/python3", TALVANE_LAB_DIR "/leitor_de_tela.py", TALVANE_PROGRAMA, fixo, roteador, "--segundos", "240"},
        300);
    EXPECT_EQ(leitor.Codigo, 0) << leitor.Saida;
    std::cout << leitor.Saida << std::endl;

    // After: the address typed, fixed, with the router typed as the way out.
    const std::string enderecos = NoCliente({"ip", "-4", "-o", "addr", "show", "dev", "eth0"}).Saida;
    EXPECT_NE(enderecos.find(" " + fixo + "/24 "), std::string::npos) << enderecos;
    EXPECT_EQ(enderecos.find("dynamic"), std::string::npos) << enderecos;
    const std::string rotas = NoCliente({"ip", "-4", "route", "show", "default"}).Saida;
    EXPECT_NE(rotas.find("default via " + roteador + " dev eth0"), std::string::npos) << rotas;
}
