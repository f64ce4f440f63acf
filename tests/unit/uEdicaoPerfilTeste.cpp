/*
 * Tests for the profile editor's helpers. FormDoPerfil compares a profile's first DNS server with
 * the catalogue to choose fdRoteador, fdProvedor or fdPersonalizado. PerfilDoForm goes the other
 * way, trimming the text fields and turning the prefix into a mask. PrefixoDoEditor falls back to
 * 24 for masks it rejects, and DisporGrade works out columns, card width and total height from the
 * available width and the number of cards.
 */
#include <gtest/gtest.h>

#include "app/uEdicaoPerfil.h"
#include "uImpressaoQt.h"

// The editor's rules without widgets: reading a profile into the form, the form back into a
// profile, the copy's name and the grid of the profiles page.

namespace
{

// A manual-DNS configuration with the given servers; every other field keeps its default.
TConfigIP ComDns(const QString& ADns1, const QString& ADns2 = {})
{
    TConfigIP config;
    config.DnsAutomatico = false;
    config.Dns1 = ADns1;
    config.Dns2 = ADns2;
    return config;
}

TPerfil Perfil(const TConfigIP& AConfig)
{
    TPerfil perfil;
    perfil.Nome = QStringLiteral("P");
    perfil.Config = AConfig;
    return perfil;
}

} // namespace

TEST(EdicaoPerfil, DnsDoPerfilEscolheAFonte)
{
    const TDnsList catalogo;
    EXPECT_EQ(FormDoPerfil(Perfil(TConfigIP::Automatica()), catalogo).Dns, fdRoteador);
    // DNS fixed but empty reads as from the router.
    EXPECT_EQ(FormDoPerfil(Perfil(ComDns({})), catalogo).Dns, fdRoteador);

    const TFormPerfil provedor = FormDoPerfil(Perfil(ComDns(QStringLiteral("9.9.9.9"))), catalogo);
    ASSERT_EQ(provedor.Dns, fdProvedor);
    // A match on a provider's primary address selects that provider. Saving then writes both
    // catalogue addresses, so the secondary is filled in even though the profile had none.
    EXPECT_EQ(provedor.Provedor->Ip1, QStringLiteral("9.9.9.9"));
    const TPerfil salvo = PerfilDoForm(provedor);
    EXPECT_EQ(salvo.Config.Dns1, provedor.Provedor->Ip1);
    EXPECT_EQ(salvo.Config.Dns2, provedor.Provedor->Ip2);

    // A provider's secondary address as the primary is a custom server.
    const TFormPerfil secundario = FormDoPerfil(Perfil(ComDns(QStringLiteral("1.0.0.1"))), catalogo);
    EXPECT_EQ(secundario.Dns, fdPersonalizado);
    EXPECT_EQ(secundario.Dns1, QStringLiteral("1.0.0.1"));
}

TEST(EdicaoPerfil, FormViraPerfilComTextosAparados)
{
    TFormPerfil form;
    form.Nome = QStringLiteral("  Loja \t");
    form.Icone = QStringLiteral("loja");
    form.Manual = true;
    form.IP = QStringLiteral(" 10.0.0.5 ");
    form.Prefixo = 8;
    form.Gateway = QStringLiteral("10.0.0.1 ");
    form.Dns = fdPersonalizado;
    form.Dns1 = QStringLiteral(" 10.0.0.53");
    const TPerfil perfil = PerfilDoForm(form);
    EXPECT_EQ(perfil.Nome, QStringLiteral("Loja"));
    EXPECT_EQ(perfil.Icone, QStringLiteral("loja"));
    EXPECT_FALSE(perfil.UltimoUso.isValid());
    EXPECT_EQ(perfil.Config.Modo, miManual);
    EXPECT_EQ(perfil.Config.IP, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(perfil.Config.Mascara, QStringLiteral("255.0.0.0"));
    EXPECT_EQ(perfil.Config.Gateway, QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(perfil.Config.DnsAutomatico);
    EXPECT_EQ(perfil.Config.Dns1, QStringLiteral("10.0.0.53"));
    EXPECT_TRUE(perfil.Config.Dns2.isEmpty());

    // With manual off and DNS from the router, the result equals the automatic configuration
    // exactly, and the address still in the form is dropped.
    form.Manual = false;
    form.Dns = fdRoteador;
    const TPerfil automatico = PerfilDoForm(form);
    EXPECT_TRUE(automatico.Config.Igual(TConfigIP::Automatica()));
    EXPECT_TRUE(automatico.Config.IP.isEmpty());
}

TEST(EdicaoPerfil, PrefixoNomeDaCopiaEIconeSubstituto)
{
    EXPECT_EQ(PrefixoDoEditor(QStringLiteral("255.0.0.0")), 8);
    EXPECT_EQ(PrefixoDoEditor(QStringLiteral("255.255.255.252")), 30);
    EXPECT_EQ(PrefixoDoEditor(QStringLiteral("255.255.255.254")), 24);
    EXPECT_EQ(PrefixoDoEditor(QStringLiteral("255.254.0.0")), 15);
    EXPECT_EQ(PrefixoDoEditor(QStringLiteral("255.128.0.0")), 9);
    EXPECT_EQ(PrefixoDoEditor(QStringLiteral("128.0.0.0")), 24);
    EXPECT_EQ(PrefixoDoEditor(QStringLiteral("lixo")), 24);
    EXPECT_EQ(NomeDaCopia(QStringLiteral("Casa")), QStringLiteral("Casa (cópia)"));
    EXPECT_EQ(IconeSubstituto(miManual), QStringLiteral("cabo"));
    EXPECT_EQ(IconeSubstituto(miAutomatico), QStringLiteral("wifi"));
}

TEST(EdicaoPerfil, GradeDeCartoes)
{
    const struct
    {
        int Largura;
        int Quantidade;
        int Colunas;
        int LarguraCartao;
        int Altura;
    } casos[] = {{514, 2, 2, 250, 206}, {513, 2, 1, 513, 426}, {800, 7, 3, 257, 646}, {1200, 2, 3, 390, 206},
                 {200, 3, 1, 200, 646}, {0, 2, 1, 0, 426},     {800, 0, 3, 257, 0}};
    for (const auto& caso : casos)
    {
        // In these numbers 250, 206 and 14 act as card width, card height and gap. For 514:
        // 2×250+14 fits, so 2 columns of (514−14)/2=250, while 513 gives 1 column of 513. For 800:
        // 3 columns of (800−28)/3=257. For 1200, 4 would fit but 3 is the limit, giving 390. Seven
        // cards need 3 rows: 3×206+2×14=646. Width 0 keeps 1 column, and no cards give height 0.
        const TGradeCartoes grade = DisporGrade(caso.Largura, caso.Quantidade, 250, 206, 14);
        EXPECT_EQ(grade.Colunas, caso.Colunas) << caso.Largura;
        EXPECT_EQ(grade.Largura, caso.LarguraCartao) << caso.Largura;
        EXPECT_EQ(grade.Altura, caso.Altura) << caso.Largura << " × " << caso.Quantidade;
    }
}
