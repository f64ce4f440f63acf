#include <QRegularExpression>

#include <gtest/gtest.h>

#include "network/uRede.h"
#include "platform/windows/uInventarioWindows.h"
#include "uAmbienteLab.h"
#include "uImpressaoQt.h"

// The Windows inventory inside the lab's client: its one adapter, as the lab's DHCP set it up.

TEST(InventarioWindowsLab, VeOAdaptadorDoClienteComRoteadorEDns)
{
    TInventarioWindows inventario;
    const TListaAdaptadores lista = inventario.Ler();

    // The loopback is never listed: the client's cable is its only adapter.
    ASSERT_EQ(lista.size(), 1u);
    const TAdaptador& placa = lista.front();
    // Wine reports neither the DHCP state nor the link speed of a Linux interface.
    EXPECT_FALSE(placa.Nome.isEmpty());
    EXPECT_FALSE(placa.Descricao.isEmpty());
    EXPECT_EQ(placa.Tipo, TipoEthernet);
    EXPECT_TRUE(placa.Conectado);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$")).match(placa.MAC).hasMatch()) << placa.MAC.toStdString();
    EXPECT_EQ(placa.Mtu, 1500u);
    ASSERT_EQ(placa.IPs.size(), 1);
    EXPECT_GE(IPParaInteiro(placa.IP()), IPParaInteiro(VariavelDoLab("LAN_DHCP_INICIO")));
    EXPECT_LE(IPParaInteiro(placa.IP()), IPParaInteiro(VariavelDoLab("LAN_DHCP_FIM")));
    EXPECT_EQ(placa.Prefixo, 24);
    EXPECT_EQ(placa.Gateway, VariavelDoLab("LAN_ROTEADOR"));
    EXPECT_EQ(placa.Dns, QStringList{VariavelDoLab("LAN_ROTEADOR")});
    EXPECT_FALSE(placa.DnsManual);
    EXPECT_TRUE(placa.IPv6.startsWith(QStringLiteral("fe80::"))) << placa.IPv6.toStdString();
    EXPECT_FALSE(placa.IPv6.contains(QLatin1Char('%')));
}

TEST(InventarioWindowsLab, RotaParaAInternetEContadoresDoAdaptador)
{
    TInventarioWindows inventario;
    const TListaAdaptadores lista = inventario.Ler();
    ASSERT_EQ(lista.size(), 1u);

    EXPECT_EQ(inventario.InterfaceDaRota(QStringLiteral("8.8.8.8")), lista.front().IfIndex);
    EXPECT_EQ(inventario.InterfaceDaRota(VariavelDoLab("LAN_ROTEADOR")), lista.front().IfIndex);
    // The lease the client took went through the adapter both ways.
    const TEstatisticasPlaca estatisticas = inventario.Estatisticas(lista.front().IfIndex);
    EXPECT_TRUE(estatisticas.Valido);
    EXPECT_GT(estatisticas.BytesRecebidos, 0u);
    EXPECT_GT(estatisticas.BytesEnviados, 0u);
}
