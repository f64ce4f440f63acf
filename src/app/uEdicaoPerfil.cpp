/*
 * Converts between a stored profile and the editor's form, checks the form, proposes a copy's name
 * and lays out the profiles page's card grid. FormDoPerfil fills a form from a profile and the DNS
 * catalogue; ValidarFormPerfil returns the first broken rule, and PerfilDoForm expects a form that
 * passed it. Both sides trim text fields, so typed spaces never reach a saved profile.
 */
#include "app/uEdicaoPerfil.h"

#include <algorithm>

#include "base/uTraducao.h"

QString IconeSubstituto(TModoIP AModo)
{
    return AModo == miManual ? QStringLiteral("cabo") : QStringLiteral("wifi");
}

int PrefixoDoEditor(const QString& AMascara)
{
    // A /31 mask reads as 31, above PrefixoMaximoEditor, so the editor shows 24; a /30 mask stays
    // 30.
    const int prefixo = MascaraParaPrefixo(AMascara);
    return prefixo >= PrefixoMinimoEditor && prefixo <= PrefixoMaximoEditor ? prefixo : PrefixoPadraoEditor;
}

TFormPerfil FormDoPerfil(const TPerfil& APerfil, const TDnsList& ACatalogo)
{
    const TConfigIP& config = APerfil.Config;
    TFormPerfil form;
    form.Nome = APerfil.Nome;
    form.Icone = APerfil.Icone;
    form.Manual = config.Modo == miManual;
    form.Automatico = !form.Manual;
    form.IP = config.IP;
    form.Prefixo = PrefixoDoEditor(config.Mascara);
    form.Gateway = config.Gateway;
    // Automatic or empty DNS leaves the form at fdRoteador with empty DNS fields. Only the primary
    // address is matched, case-insensitively, and the first matching provider wins.
    if (!config.DnsAutomatico && !config.Dns1.isEmpty())
    {
        form.Dns = fdPersonalizado;
        for (const TDns& provedor : ACatalogo.List())
            if (provedor.Ip1.compare(config.Dns1, Qt::CaseInsensitive) == 0)
            {
                form.Dns = fdProvedor;
                form.Provedor = &provedor;
                break;
            }
        form.Dns1 = config.Dns1;
        form.Dns2 = config.Dns2;
    }
    return form;
}

QString ValidarFormPerfil(const TFormPerfil& AForm, const QString& ANomeOriginal,
                          const std::function<bool(const QString&)>& AExiste)
{
    const QString nome = ApararTexto(AForm.Nome);
    if (nome.isEmpty())
        return Traduzir(QStringLiteral("Dê um nome ao perfil."));
    // Saving under its own name, in any letter case, is no clash.
    if (!MesmoNome(nome, ANomeOriginal) && AExiste(nome))
        return Preencher(Traduzir(QStringLiteral("Já existe um perfil chamado \"%s\".")), {nome});
    if (AForm.Manual)
    {
        const QString ip = ApararTexto(AForm.IP);
        const QString gateway = ApararTexto(AForm.Gateway);
        if (!IPValido(ip))
            return Traduzir(QStringLiteral("Endereço IP inválido. Use o formato 192.168.0.10."));
        if (!gateway.isEmpty() && !IPValido(gateway))
            return Traduzir(QStringLiteral("O roteador (gateway) é inválido."));
        if (!gateway.isEmpty() && !MesmaRede(ip, gateway, PrefixoParaMascara(AForm.Prefixo)))
            return Traduzir(QStringLiteral("O roteador está fora da rede do IP. Confira o IP ou a máscara."));
    }
    // Only custom servers are checked; a provider's addresses come from the catalogue.
    if (AForm.Dns == fdPersonalizado)
    {
        const QString dns2 = ApararTexto(AForm.Dns2);
        if (!IPValido(ApararTexto(AForm.Dns1)))
            return Traduzir(QStringLiteral("Informe um DNS primário válido."));
        if (!dns2.isEmpty() && !IPValido(dns2))
            return Traduzir(QStringLiteral("O DNS secundário é inválido."));
    }
    return {};
}

TPerfil PerfilDoForm(const TFormPerfil& AForm)
{
    TPerfil perfil;
    perfil.Nome = ApararTexto(AForm.Nome);
    perfil.Icone = AForm.Icone;
    TConfigIP& config = perfil.Config;
    // An automatic form leaves the addressing fields at TConfigIP's defaults.
    if (AForm.Manual)
    {
        config.Modo = miManual;
        config.IP = ApararTexto(AForm.IP);
        config.Mascara = PrefixoParaMascara(AForm.Prefixo);
        config.Gateway = ApararTexto(AForm.Gateway);
    }
    switch (AForm.Dns)
    {
    case fdPersonalizado:
        config.DnsAutomatico = false;
        config.Dns1 = ApararTexto(AForm.Dns1);
        config.Dns2 = ApararTexto(AForm.Dns2);
        break;
    case fdProvedor:
        // Without a chosen provider the DNS stays as fdRoteador leaves it.
        if (AForm.Provedor)
        {
            config.DnsAutomatico = false;
            config.Dns1 = AForm.Provedor->Ip1;
            config.Dns2 = AForm.Provedor->Ip2;
        }
        break;
    case fdRoteador:
        break;
    }
    return perfil;
}

QString NomeDaCopia(const QString& ANome)
{
    return Preencher(Traduzir(QStringLiteral("%s (cópia)")), {ANome});
}

TGradeCartoes DisporGrade(int ALargura, int AQuantidade, int ALarguraMinima, int AAlturaCartao, int AEspaco)
{
    TGradeCartoes grade;
    // Width 1000, minimum 300 and gap 20 give 1020 / 320 = 3 columns of (1000 - 40) / 3 = 320;
    // seven cards then need 3 rows, 3 card heights plus 2 gaps. The max(1, …) keeps the division
    // off zero.
    grade.Colunas = std::clamp((ALargura + AEspaco) / std::max(1, ALarguraMinima + AEspaco), 1, 3);
    grade.Largura = std::max(0, (ALargura - AEspaco * (grade.Colunas - 1)) / grade.Colunas);
    const int linhas = (AQuantidade + grade.Colunas - 1) / grade.Colunas;
    grade.Altura = linhas > 0 ? linhas * AAlturaCartao + (linhas - 1) * AEspaco : 0;
    return grade;
}
