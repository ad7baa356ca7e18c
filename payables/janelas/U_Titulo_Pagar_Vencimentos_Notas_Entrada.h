#pragma once
// TF_Titulo_Pagar_Vencimentos_Notas_Entrada ("Vencimentos da Nota de Entrada"): the titles
// that pay an invoice (those tied to it directly when it has no due-date rows, else those
// its due-date rows name), with their open and liquidated values.
#include "shell/C_Form5.h"

#include <memory>

namespace platform::db {
class Query;
}

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public TF_Single_Form5 {
public:
    explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() override;

    void setPb_Sequencial_Nota_Entrada(int);   // the invoice whose titles are shown
    platform::db::Query& Q_VencimentosNotaEntrada();

    void FormShowVencimentos();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
