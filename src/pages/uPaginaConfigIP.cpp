#include "pages/uPaginaConfigIP.h"

#include "kit/uUIKit.h"
#include "shell/uTraducao.h"

void TPaginaConfigIP::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Configurar IP")), {});
    CriarEstadoVazio(conteudo, QString(QChar(0xE968)),
                     Traduzir(QStringLiteral("Esta página ainda não está pronta")),
                     Traduzir(QStringLiteral("O conteúdo desta página chega em uma próxima versão. "
                                             "Por enquanto ela não mostra nem altera nada.")));
    AtualizarDescricao();
}

void TPaginaConfigIP::AoMudarAdaptador()
{
    AtualizarDescricao();
}

void TPaginaConfigIP::AtualizarDescricao()
{
    const TAdaptador* atual = Contexto().Atual();
    RotuloDescricao()->DefinirTexto(
        atual ? Preencher(Traduzir(QStringLiteral("Defina como a placa %s recebe o endereço na rede. "
                                                  "Nada muda até você clicar em Aplicar.")),
                          {atual->Nome})
              : Traduzir(QStringLiteral("Nenhuma placa de rede ativa foi encontrada.")));
}
