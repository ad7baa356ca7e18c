#pragma once
// TF_Titulo_Pagar_DataPagamento ("Informe a data"): the payment-date dialog of the receipts
// that list one day's payments, and the payment receipts of the titles chosen in the title
// list (their keys under key 0 of korva.clausula_in), in the layout the setting
// IMPRIME_RECIBO_PAGAR names:
//   LAYOUT_B  per supplier, two copies ("1ª Via", "2ª Via") of the receipt
//   LAYOUT_C  per supplier, two copies with the payments and observations of the day asked
//   LAYOUT_D  per supplier, one copy with every payment of the day asked
//   LAYOUT_E  as B, with the due dates
//   LAYOUT_F  per supplier, two copies with the company's registration and the payment forms
//   other     one receipt per title, with its charges and discounts
// The receipt states the amount received and spells it in words.
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "shell/C_Filter.h"

#include <QDate>
#include <memory>

class TF_Titulo_Pagar_DataPagamento : public TFilter {
public:
    explicit TF_Titulo_Pagar_DataPagamento(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_DataPagamento() override;

    double v_valor_titulo() const;              // the amount received, layouts C and D
    // "N": receipts per supplier of everything paid. Any other value: the receipt of payment
    // runs, one per title, with the payments of the runs under key 12 of korva.clausula_in
    // and the liquid values (korva_fin.temp_transacao_titulo_pagar) of those under key 99.
    void setV_lista_valor_liquidado(const QString&);

    // The date the dialog proposes when it opens.
    void propoeData(const QDate& data);
    // An empty date is refused ("Informe uma data válida !"); else the dialog closes with OK.
    void B_OKClick() override;
    // The date the receipts read: the dialog's, when between 01/01/1970 and today + 3650
    // days; else none.
    QDate DataDoRecibo() const;

    // Lays out the receipt of `layout` for the titles under key 0, the company block from
    // title `titulo`'s company. Empty when laid out, else the warning that stops it.
    QString MontaRecibo(const QString& layout, double titulo);

    // The receipt laid out last, and its rows (one per supplier, or per title in layout A).
    platform::report::Report& Recibo();
    platform::report::MemoryPipeline& ppRecibo();

    // "referente ao pagamento total/parcial/final do(s):" by the title's number of
    // payments and whether its settlement date is the payment's date.
    static QString TextoReferencia(int qtdBaixas, bool baixaNaData);
    // "16 de dezembro de 2026".
    static QString DataPorExtenso(const QDate& data);

private:
    struct Private;
    std::unique_ptr<Private> d;
    QString montaPorFornecedor(const QString& layout, double titulo);
    QString montaPorTitulo(double titulo);
};
