#include "pages/uPaginaInicio.h"

#include "kit/uUIKit.h"
#include "shell/uTraducao.h"

void TPaginaInicio::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Visão geral")),
                   Traduzir(QStringLiteral("Como a sua conexão está agora e o que você pode fazer.")));
    CriarEstadoVazio(conteudo, QString(QChar(0xE80F)),
                     Traduzir(QStringLiteral("Esta página ainda não está pronta")),
                     Traduzir(QStringLiteral("O conteúdo desta página chega em uma próxima versão. "
                                             "Por enquanto ela não mostra nem altera nada.")));
}
