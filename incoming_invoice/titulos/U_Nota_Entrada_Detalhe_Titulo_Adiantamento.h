#pragma once
// TF_Nota_Entrada_Detalhe_Titulo_Adiantamento ("Titulo Adiantamento"): the supplier's
// advance and contract titles with an open value, offered when titles are added to an
// invoice; "Adiciona no Vencimento" links the chosen settled ones to the invoice and
// records what each one pays of it (nota_entrada::VinculaAdiantamentos).
#include "shell/C_Form.h"

#include <functional>
#include <memory>

namespace platform::db {
class Query;
}

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento : public TF_Single_Form {
public:
    TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* owner, double nota);
    ~TF_Nota_Entrada_Detalhe_Titulo_Adiantamento() override;

    // The list for the invoice supplier's CNPJ and the invoice's company.
    void Abre(const QString& cgcFornecedor, const QVariant& empresa);
    void SpeedButton1Click();

    platform::db::Query& Q_Titulo_Adiantamento();
    // Runs after titles were linked (the editor reopens its title list).
    std::function<void()> AposVincular;

private:
    double m_nota;
    QString m_cgc;
    QVariant m_empresa;
    struct Private;
    std::unique_ptr<Private> d;
};
