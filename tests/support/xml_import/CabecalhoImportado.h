#pragma once
// What the tests of an imported invoice's header set up around the save: the entry
// category's DEVOLUCAO and the company's model of the NF-e's kind, and the issuer's entity
// as supplier and client.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace korva::test::xml {

// Category 2 with `devolucao`; without `modeloCadastrado` the model of code '55' is renamed
// away. The model's id as the demo keeps it (null when the demo has none).
inline QVariant categoriaEModelo(platform::db::Connection& c, int devolucao, bool modeloCadastrado)
{
    c.execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET devolucao = :1 WHERE sequencial_categoria_entrada = 2"),
              {devolucao});
    const QVariant modelo =
        c.scalar(QStringLiteral("SELECT id_modelo_documento_efd FROM korva_fis.modelo_documento_efd WHERE codigo_modelo_documento = '55'"));
    if (!modeloCadastrado)
        c.execute(QStringLiteral("UPDATE korva_fis.modelo_documento_efd SET codigo_modelo_documento = 'X5'"
                                 " WHERE codigo_modelo_documento = '55'"));
    return modelo;
}

// The issuer's entity as client too (a client row `codigoCliente` when it has none) and its
// first client and supplier codes.
struct PartesDoEmitente {
    QVariant cliente, fornecedor;
};
inline PartesDoEmitente partesDoEmitente(platform::db::Connection& c, const QVariant& idEntidade, int codigoCliente)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.cliente WHERE id_entidade = :1"), {idEntidade}).toInt() == 0)
        c.execute(QStringLiteral("INSERT INTO korva_fin.cliente (codigo_cliente, razao_social, id_entidade)"
                                 " VALUES (:1, 'EMITENTE TAMBEM CLIENTE', :2)"),
                  {codigoCliente, idEntidade});
    return {c.scalar(QStringLiteral("SELECT MIN(codigo_cliente) FROM korva_fin.cliente WHERE id_entidade = :1"), {idEntidade}),
            c.scalar(QStringLiteral("SELECT MIN(codigo_fornecedor) FROM korva_mat.fornecedor WHERE id_entidade = :1"), {idEntidade})};
}

// The CFOP list's supplier is the one whose CNPJ (CGC) is the issuer's, whatever its entity's
// CNPJ says: each case a change to the demo rows of the issuer's entity `idEntidade` or of
// its supplier `codigoFornecedor`, the code then listed and the one not listed.
struct CasoFornecedorDaCfop {
    const char* caso;
    QString banco;
    const char* lista;
    const char* fora;
};
inline std::vector<CasoFornecedorDaCfop> casosFornecedorDaCfop(int idEntidade, int codigoFornecedor)
{
    return {{"entidade de outro CNPJ",
             QStringLiteral("UPDATE korva_ven.entidade SET cpf_cnpj = '00000000000191' WHERE id_entidade = %1").arg(idEntidade), "1101",
             "2101"},
            {"fornecedor de outro CNPJ",
             QStringLiteral("UPDATE korva_mat.fornecedor SET cgc = '00.000.000/0001-91' WHERE codigo_fornecedor = %1").arg(codigoFornecedor),
             "2101", "1101"}};
}

} // namespace korva::test::xml
