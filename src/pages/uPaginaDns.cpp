#include "pages/uPaginaDns.h"

#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "probes/uEnderecos.h"

void TPaginaDns::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Servidores DNS")),
                   Traduzir(QStringLiteral("O DNS traduz o nome dos sites (como ")) + QLatin1String(DominioTeste) +
                       Traduzir(QStringLiteral(") para o endereço deles. Trocar pode deixar a navegação mais "
                                               "rápida ou bloquear sites perigosos.")));
    CriarEstadoVazio(conteudo, QString(QChar(0xE774)),
                     Traduzir(QStringLiteral("Esta página ainda não está pronta")),
                     Traduzir(QStringLiteral("O conteúdo desta página chega em uma próxima versão. "
                                             "Por enquanto ela não mostra nem altera nada.")));
}
