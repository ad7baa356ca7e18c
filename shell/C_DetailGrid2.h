#pragma once
// TF_DetailGrid2: the base of the record editors (the protocol is TF_DetailGridComum's).
// Novo and Grava are overridable; Grava runs the pending exit of the active edit itself;
// the delete and close questions are fixed Portuguese texts, the delete one always asked.
#include "shell/C_DetailGridComum.h"

class TF_DetailGrid2 : public TF_DetailGridComum {
public:
    explicit TF_DetailGrid2(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_DetailGrid2"));
    ~TF_DetailGrid2() override;

    // Shows no window: asks "Deseja excluir registro?" and deletes the current row.
    void ExcluiRegistro(platform::db::Query& MTable);

    virtual void Novo();                 // base: insert a row into MainTable
    virtual void Grava();                // the save protocol

    bool SaveObjectsNow() const { return saveObjectsNow(); }

protected:
    void novoDaVariante() final { Novo(); }
    void gravaDaVariante() final { Grava(); }
    QString perguntaGravar() const final;
};
