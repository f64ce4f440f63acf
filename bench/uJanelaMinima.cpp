// talvane_janela_minima: the smallest Qt Widgets program with one window, the yardstick for
// the program's start-up time and idle memory (talvane_bench partida). Nothing else.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    QWidget janela;
    janela.setWindowTitle(QStringLiteral("Janela mínima"));
    auto* disposicao = new QVBoxLayout(&janela);
    disposicao->addWidget(new QLabel(QStringLiteral("Janela mínima")));
    // The program's main window size: both paint as many pixels.
    janela.resize(1040, 700);
    janela.show();
    return QApplication::exec();
}
