#include "printing/OperacoesImpressaoLista.h"

#include "printing/ImpressaoNotaEntrada.h"

#include "edoc/nfe/U_NFe.h"
#include "printing/U_Nota_Entrada_Impressao.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Recibo_Nota.h"

#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/U_KORVA.h"
#include "shell/U_Login_Confirmacao.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/textprint/TextPrinter.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

namespace impressao {

namespace {

class ImpressoraJanela : public QObject {
public:
    explicit ImpressoraJanela(QObject* janela) : QObject(janela)
    {
        setObjectName(QStringLiteral("RDprint"));
        // The list shows the form in the preview, which prints it (the raw queue) or saves a PDF.
        RDprint.OpcoesPreview.Preview = true;
    }
    platform::textprint::TextPrinter RDprint;
};

// The list's current invoice; the silent abort when there is none.
double notaAtual(TF_Nota_Entrada_Novo& lista)
{
    platform::db::Query& q = lista.Q_Nota_Entrada();
    if (!q.active() || q.isEmpty())
        platform::db::abort();
    return q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
}

} // namespace

platform::textprint::TextPrinter& ImpressoraDaLista(TF_Nota_Entrada_Novo& lista)
{
    auto* p = lista.findChild<ImpressoraJanela*>(QStringLiteral("RDprint"), Qt::FindDirectChildrenOnly);
    if (!p)
        p = new ImpressoraJanela(&lista);
    return p->RDprint;
}

void ImprimeNotaDaLista(TF_Nota_Entrada_Novo& lista)
{
    const double sequencial = notaAtual(lista);
    TF_Nota_Entrada_Impressao opcoes(lista.Q_Nota_Entrada(), &lista);
    if (opcoes.Executa() != platform::ui::ModalResult::Ok)
        return;
    // The form the road prints is checked first, by the rule the print itself applies: an
    // invoice it cannot print gets that one refusal and nothing else runs.
    const QString exportacao = LeConfiguracao(QStringLiteral("IMPRIME_NOTA_ENTRADA")).toString().trimmed();
    if (lista.utiliza_nfe() != 1 || lista.tipo_ambiente() == 2) {
        const QString recusa = RecusaImpressao(exportacao, sequencial);
        if (!recusa.isEmpty()) {
            platform::ui::dialogs().error(recusa);
            return;
        }
    }
    // A company that uses NF-e: the NF-e of an invoice whose category prints invoices, by the
    // NF-e export window; another category is told which option to mark.
    if (lista.utiliza_nfe() == 1) {
        platform::db::Query& q = lista.Q_Nota_Entrada();
        const platform::db::Field* imprime = q.findField(QStringLiteral("IMPRIME_NOTA"));
        if (imprime && imprime->asInteger() == 1) {
            TNronf notas{};
            notas[0] = int(sequencial);
            F_NFe = new TF_NFe(&lista);
            struct Libera {
                ~Libera()
                {
                    delete F_NFe;
                    F_NFe = nullptr;
                }
            } libera;
            F_NFe->show();
            F_NFe->gerarNFe(notas, 1, QStringLiteral("ES"), -1, 1);
        } else
            platform::ui::dialogs().warning(
                QStringLiteral("Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de Categoria de nota de"
                               " entrada, codigo %1, deve ser marcada.")
                    .arg(QString::number(q.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).asFloat(), 'f', 0)));
        if (lista.tipo_ambiente() != 2)
            return;
    }
    ImprimeNotaEntrada(exportacao, ImpressoraDaLista(lista), sequencial);
    // A form that numbered the invoice on its first print: the list reads it again, so that
    // the new number shows on its row.
    const Exportacao* e = ExportacaoPorNome(exportacao);
    const Leiaute* l = e ? leiauteEmbutido(QLatin1String(e->leiaute)) : nullptr;
    platform::db::Query& q = lista.Q_Nota_Entrada();
    if (l && l->numeracao != Numeracao::DaNota && q.active() && q.state() == platform::db::DatasetState::Browse) {
        q.close();
        q.open();
        q.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial);
    }
}

void ReciboMateriaisDaLista(TF_Nota_Entrada_Novo& lista)
{
    const double sequencial = notaAtual(lista);
    TF_Login_Confirmacao login(&lista);
    login.Usuario()->setText(UsuarioAtual());
    login.Usuario()->setEnabled(false);
    login.showModal();
    if (!login.conectou())
        return;
    // The print dialog: its printer (or PDF file) and its copies; cancelled, nothing prints.
    const platform::ui::DialogService::PrinterChoice impressora =
        platform::ui::dialogs().printerWithCopies(QStringLiteral("Recibo de materiais"));
    if (impressora.name.isEmpty() && impressora.outputFile.isEmpty())
        return;
    TF_Relatorio_Recibo_Nota recibo;
    recibo.Prepara(sequencial, login.current_user());
    platform::report::PrintOptions o;
    o.printerName = impressora.name;
    o.outputFile = impressora.outputFile;
    o.copies = impressora.copies;
    o.jobName = QStringLiteral("Recibo Materiais");
    platform::report::print(recibo.Relatorio().run(), o);
}

void NotaEntradaUnicaDaLista(TF_Nota_Entrada_Novo& lista)
{
    notaAtual(lista);
    TF_Rel_Nota_Entrada_Unica dialogo(lista.Q_Nota_Entrada(), &lista);
    dialogo.showModal();
}

void RegistraOperacoesLista()
{
    TF_Nota_Entrada_Novo::OperacaoImprimeNota = [](TF_Nota_Entrada_Novo& l) { ImprimeNotaDaLista(l); };
    TF_Nota_Entrada_Novo::OperacaoReciboMateriais = [](TF_Nota_Entrada_Novo& l) { ReciboMateriaisDaLista(l); };
    TF_Nota_Entrada_Novo::OperacaoNotaEntradaUnica = [](TF_Nota_Entrada_Novo& l) { NotaEntradaUnicaDaLista(l); };
}

} // namespace impressao
