#include "pages/uPaginaPerfis.h"

#include "base/uTraducao.h"
#include "kit/uUIKit.h"

void TPaginaPerfis::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Perfis salvos")),
                   Traduzir(QStringLiteral("Guarde as configurações que você usa em cada lugar e troque com um clique.")));
    CriarEstadoVazio(conteudo, QString(QChar(0xE728)),
                     Traduzir(QStringLiteral("Esta página ainda não está pronta")),
                     Traduzir(QStringLiteral("O conteúdo desta página chega em uma próxima versão. "
                                             "Por enquanto ela não mostra nem altera nada.")));
}
