#pragma once
// TF_PesquisaGlobal5: as TF_PesquisaGlobal2 (C_PesquisaGlobal2.h) with its own operator
// order, an optional initial sort column, the ROWID column hidden and left out of the
// column list, and a search that finds exactly one row closing the dialog with that row.
#include "shell/SobDemanda.h"
#include "shell/C_PesquisaGlobal2.h"

#include <memory>

class TF_PesquisaGlobal5 : public TPesquisaPorColuna {
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5() override;

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = {});
    // The same on a statement with parameters of its own, bound to Parametros at every open
    // (as TF_PesquisaGlobal2's).
    QVariant Open(const QString& SQL, const ParametrosPesquisa& Parametros, int ResultField, int DefaultField,
                  int DefaultOperator, pgStyle Style, const QString& OrderField = {});
    void B_LocalizaClick() { Pesquisa(); }

protected:
    void depoisDaPesquisa() override;
private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Built the first time a search runs (shell/SobDemanda.h).
extern SobDemanda<TF_PesquisaGlobal5> F_PesquisaGlobal5;

// The operator lists of the search bars.
const QStringList& OperadoresPesquisa2();
const QStringList& OperadoresPesquisa5();
