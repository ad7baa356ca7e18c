// The MDF-e TX2 builder on the demo database: a whole manifest against its fixture (two
// unloading cities with a CT-e, a CT, an NF-e and an NF each, three trailers of which one
// belongs to another owner, two insurances with their endorsements, seven instalments out of
// order), the technical-note switches over payments with PIX and with a bank, the
// contracting party left out by a CIOT or a toll voucher, the emission time in the issuer
// state's zone, the gross weight as stored, and the missing key.
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/TX2MDFe.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace edoc;

namespace {

// Two manifests serve these tests: 5899, inserted in full by manifestoCompleto with fixed data,
// and 5801, which comes with the demo data and is altered where a test needs it. Tests set the
// rows and the technical notes first and then generate, since the text is built from what the
// database holds at that moment.
class TX2MDFeTest : public korva::test::BizDbTest {
protected:
    GeradorTX2MDFe gerador;

    // Values go as bound parameters :1, :2 and so on, in the order of the vector; a null QVariant
    // stores NULL.
    void exec(const QString& sql, const std::vector<QVariant>& v = {}) { conn().execute(sql, v); }
    // Case is ignored because this text mixes "incluirenviMDFe" with "INCLUIRINFCONTRATANTE". The
    // name after the first 7 characters keeps the case in which it was written, so expected lists
    // must follow it exactly.
    static QStringList blocos(const QStringList& l)
    {
        QStringList r;
        for (const QString& x : l)
            if (x.startsWith(QLatin1String("incluir"), Qt::CaseInsensitive))
                r << x.mid(7);
        return r;
    }
    // Returns the first match only and ignores the case of the key. What follows the first "=" is
    // kept whole, including any further "=".
    static QString valor(const QStringList& l, const QString& chave)
    {
        for (const QString& x : l)
            if (x.section(u'=', 0, 0).compare(chave, Qt::CaseInsensitive) == 0)
                return x.section(u'=', 1);
        return QStringLiteral("<ausente>");
    }
    // True for a field written with an empty value too, as only a missing line yields the marker.
    static bool tem(const QStringList& l, const char* chave) { return valor(l, QString::fromLatin1(chave)) != QLatin1String("<ausente>"); }
    // The notes in force (model 58): those named keep their dates, the others go.
    void notas(const QStringList& vigentes)
    {
        // Clearing the model first lets a test call this again for each case without duplicate
        // rows, and removes the notes that the demo data may bring.
        exec(QStringLiteral("DELETE FROM korva_pdv.nota_tecnica_vigencia WHERE modelo = '58'"));
        // Each note goes with the version under which it is stored. A name that is not in this
        // table is ignored, so a misspelt one would leave its note out of force without an error.
        const std::pair<const char*, const char*> todas[] = {{"2021.001", "1.01"}, {"2021.002", "1.02"}, {"2022.001", "1"}};
        for (const auto& [nota, versao] : todas)
            if (vigentes.contains(QLatin1String(nota)))
                exec(QStringLiteral("INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
                                    " VALUES (:1, :2, '58', DATE '2023-01-02', DATE '2023-01-02')"),
                     {QString::fromLatin1(nota), QString::fromLatin1(versao)});
    }

    // Manifest 5899: fixed dates and keys, so that its text is the fixture's.
    void manifestoCompleto()
    {
        // Rows are inserted parents first: the manifest, then its parts, each insurance before its
        // endorsements and the payment before its components. Several rows test the builder by
        // their shape: two equal loading places, states and trailers stored out of order, a blank
        // endorsement and a component of kind 7. Document 58907 has no key of its own and points
        // to invoice 58002, which is then given emission form 5 and a contingency key. Changing a
        // row here changes the reference file and the expectations of three tests.
        const char* const linhas[] = {
            "INSERT INTO korva_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, serie, chave_acesso, situacao_mdfe, situacao_fechamento,"
            " emitente_id_entidade, tipo_ambiente, tipo_emitente, tipo_transportador, data_emissao, uf_carregamento_inicial,"
            " uf_descarregamento_final, total_quantidade_cte, total_quantidade_ct, total_quantidade_nfe, total_quantidade_nf,"
            " total_valor_mercadoria_transp, total_unidade_medida_carga, total_peso_bruto_carga, informacao_fisco,"
            " informacao_complementar, tipo_carga, produto_predominante, cean, id_classificacao_fiscal, cep_inicial, cep_final, rntrc)"
            " VALUES (5899, 1, 77, 1, '50261212345678000195580010000000771000058993', 'D', 'F', 7701, 2, 2, 'TAC',"
            " TO_DATE('05/12/2026 14:07:09', 'DD/MM/YYYY HH24:MI:SS'), 'MS', 'SP', 2, 2, 2, 2, 123456.789, '01', 12345.6,"
            " 'FISCO', 'Carga   refrigerada', 5, 'CARNE BOVINA', '7891234567895', 9601, '79.002-000', '01503-000', '123')",
            "INSERT INTO korva_fis.mdfe_local_carregamento (id_mdfe_local_carregamento, id_mdfe, municipio_codigo, municipio_nome)"
            " VALUES (58991, 5899, 5002704, 'CAMPO GRANDE')",
            "INSERT INTO korva_fis.mdfe_local_carregamento (id_mdfe_local_carregamento, id_mdfe, municipio_codigo, municipio_nome)"
            " VALUES (58992, 5899, 5002704, 'CAMPO GRANDE')",
            "INSERT INTO korva_fis.mdfe_uf_percurso (id_mdfe_uf_percurso, id_mdfe, uf) VALUES (58992, 5899, 'SP')",
            "INSERT INTO korva_fis.mdfe_uf_percurso (id_mdfe_uf_percurso, id_mdfe, uf) VALUES (58991, 5899, 'PR')",
            // Sao Paulo (3550308) and Corumba (5003207), each with the four kinds
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, chave_acesso, municipio_descarregamento_id)"
            " VALUES (58901, 5899, 1, '50261212345678000195570010000007021000077021', 3550308)",
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, numero_documento, serie, data_emissao,"
            " valor_total_carga, municipio_descarregamento_id) VALUES (58902, 5899, 2, '4411', '1', DATE '2026-12-01', 1500.5, 3550308)",
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, chave_acesso, municipio_descarregamento_id)"
            " VALUES (58903, 5899, 3, '50261212345678000195550010000150011000580011', 3550308)",
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, numero_documento, serie, data_emissao,"
            " valor_total_carga, emitente_cnpj, emitente_pin_suframa, municipio_descarregamento_id)"
            " VALUES (58904, 5899, 4, '881', '2', DATE '2026-12-02', 320, '33444555000172', '123456', 3550308)",
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, chave_acesso, municipio_descarregamento_id)"
            " VALUES (58905, 5899, 1, '50261212345678000195570010000007031000077031', 5003207)",
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, numero_documento, serie, data_emissao,"
            " valor_total_carga, municipio_descarregamento_id) VALUES (58906, 5899, 2, '4412', '1', DATE '2026-12-03', 99, 5003207)",
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, id_nota_fiscal, municipio_descarregamento_id)"
            " VALUES (58907, 5899, 3, 58002, 5003207)",
            "INSERT INTO korva_fis.mdfe_documento (id_mdfe_documento, id_mdfe, modelo_tipo, numero_documento, serie, data_emissao,"
            " valor_total_carga, emitente_cnpj, municipio_descarregamento_id)"
            " VALUES (58908, 5899, 4, '882', '2', DATE '2026-12-04', 10, '33444555000172', 5003207)",
            "UPDATE korva_nfe.nota_fiscal SET forma_emissao = 5, chave_acesso = '50261212345678000195550010000150021000580020',"
            " chave_acesso_contingencia = '505000000000000000001234567890123451' WHERE id_nota_fiscal = 58002",
            "INSERT INTO korva_fis.mdfe_lacre (id_mdfe_lacre, id_mdfe, lacre) VALUES (58991, 5899, 'L-1')",
            // the tractor of the carrier itself and three trailers, the third of another owner
            "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
            " outro_proprietario, tipo_rodado, tipo_carroceria, uf) VALUES (58991, 5899, 1, 'T1', 'AAA1A11', 9000, 25000, 80, 0, '03', '02', 'MS')",
            "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
            " tipo_carroceria, uf) VALUES (58994, 5899, 4, 'R3', 'DDD4D44', 6000, 20000, 60, '02', 'SP')",
            "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
            " tipo_carroceria, uf) VALUES (58992, 5899, 2, 'R1', 'BBB2B22', 7000, 30000, 90, '02', 'MS')",
            "INSERT INTO korva_fis.mdfe_veiculo (id_mdfe_veiculo, id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3,"
            " outro_proprietario, proprietario_tipo, proprietario_cpf_cnpj, proprietario_rntc, proprietario_nome, proprietario_ie,"
            " proprietario_uf, tipo_carroceria, uf) VALUES (58993, 5899, 3, 'R2', 'CCC3C33', 6500, 28000, 85, 1, 'F', '11144477735',"
            " '4321', 'JOAO DA SILVA', 'ISENTO', 'PR', '03', 'PR')",
            "INSERT INTO korva_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, id_entidade, nome, cpf) VALUES"
            " (58991, 5899, 2, 'MARIA APARECIDA DOS SANTOS', '11144477735')",
            // two insurances: the carrier's (4 → 1) with two endorsements and a blank one, the
            // contracting party's (5 → 2) with one
            "INSERT INTO korva_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe, responsavel_seguro, cnpj_responsavel, nome_seguradora,"
            " cnpj_seguradora, numero_apolice) VALUES (58991, 5899, 4, '12345678000195', 'SEGURADORA A', '61074175000138', 'AP-1')",
            "INSERT INTO korva_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe, responsavel_seguro, cnpj_responsavel, nome_seguradora,"
            " cnpj_seguradora, numero_apolice) VALUES (58992, 5899, 5, '33444555000172', 'SEGURADORA B', '61074175000219', 'AP-2')",
            "INSERT INTO korva_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao) VALUES (58991, 58991, 'AV-11')",
            "INSERT INTO korva_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao) VALUES (58992, 58991, '   ')",
            "INSERT INTO korva_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao) VALUES (58993, 58991, 'AV-12')",
            "INSERT INTO korva_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao) VALUES (58994, 58992, 'AV-21')",
            // a payment in instalments to the carrier's bank, with a component the layout does
            // not know (left out)
            "INSERT INTO korva_fis.mdfe_pagamento_frete (id_mdfe_pagamento_frete, id_mdfe, id_responsavel_pagamento, valor_contrato,"
            " tipo_pagamento, codigo_banco, agencia, digito_agencia, cnpj_epef, valor_adiantamento) VALUES (58991, 5899, 4, 7000, 1, '1',"
            " '3344', '5', NULL, 700)",
            "INSERT INTO korva_fis.mdfe_componentes_pag_frete (id_mdfe_componentes_pag_frete, id_mdfe_pagamento_frete, tipo_componente,"
            " valor_componente, descricao) VALUES (58991, 58991, 1, 150, 'PEDAGIO')",
            "INSERT INTO korva_fis.mdfe_componentes_pag_frete (id_mdfe_componentes_pag_frete, id_mdfe_pagamento_frete, tipo_componente,"
            " valor_componente, descricao) VALUES (58992, 58991, 7, 1, 'DESCONHECIDO')",
            "INSERT INTO korva_fis.mdfe_componentes_pag_frete (id_mdfe_componentes_pag_frete, id_mdfe_pagamento_frete, tipo_componente,"
            " valor_componente, descricao) VALUES (58993, 58991, 99, 6850, 'FRETE')",
        };
        // The statements run in the order of the array, on which the parent rows depend.
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
        // Seven instalments stored out of their due order.
        const int dias[] = {40, 10, 70, 20, 60, 30, 50};
        // The amount carries the number of days, so it identifies its instalment: 10 days after 5
        // December gives 15 December and 1010.00. The ids 58991 to 58997 follow the stored order,
        // so numbering by id would not give the due order.
        for (int i = 0; i < 7; ++i)
            exec(QStringLiteral("INSERT INTO korva_fis.mdfe_pagamento_prazo (id_mdfe_pagamento_prazo, id_mdfe_pagamento_frete,"
                                " data_vencimento, valor_contrato) VALUES (:1, 58991, DATE '2026-12-05' + :2, :3)"),
                 {58991 + i, dias[i], 1000 + dias[i]});
    }

    // A payment of manifest 5801 (the demo's) to a PIX key or a bank.
    void pagamento5801(bool pix)
    {
        // Only the PIX key depends on the argument. The advance, the anticipation flags and the
        // payment institution's CNPJ are filled in both cases, so a field missing from the text
        // was held back by a rule and not by empty data. Being an update, it needs the payment
        // that the demo manifest already has.
        exec(QStringLiteral("UPDATE korva_fis.mdfe_pagamento_frete SET chave_pix = :1, transporte_alto_desempenho = 1,"
                            " valor_adiantamento = 500, permite_antecipar_adiantamento = 1, antecipacao_parcela = 1, cnpj_epef = '61074175000138'"
                            " WHERE id_mdfe = 5801"),
             {pix ? QVariant(QStringLiteral("frete@riopardo.com.br")) : QVariant()});
    }
};

// Compares the whole text, so it catches a change in a field that no other test looks at.
TEST_F(TX2MDFeTest, ManifestoCompletoIgualAoArquivoDeReferencia)
{
    manifestoCompleto();
    // With no note in force the text does not depend on which notes the demo database holds.
    notas({});
    // 1234 is a fixed lot number; one drawn from the sequence would differ between runs and break
    // the comparison.
    const TX2MDFe m = gerador.gerarMDFe(5899, 1234, {});
    EXPECT_EQ(m.chaveAcesso, "50261212345678000195580010000000771000058993");
    const QString arquivo = QStringLiteral(KORVA_EDOC_FIXTURES "/mdfe_completo.tx2");
    // With this variable set the file is rewritten from the current output and then compared with
    // itself, so that run proves nothing. Set it only after an intended change to the text, and
    // read the difference in the file before keeping it.
    if (qEnvironmentVariableIsSet("KORVA_GRAVA_GOLDEN")) {
        // This QFile lives only inside the block. Its destructor flushes and closes it before the
        // same path is opened again for reading.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(m.linhas.join(u'\n').toUtf8() + '\n');
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "fixture missing: KORVA_GRAVA_GOLDEN=1 writes it";
    // The trim removes the final line break written above, which would otherwise add an empty last
    // element to the list.
    const QStringList esperado = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    EXPECT_EQ(m.linhas, esperado);
    // The stored text is joined with line breaks and has none at the end, unlike the file.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT arquivo_tx2 FROM korva_fis.mdfe WHERE id_mdfe = 5899")).toString(), m.linhas.join(u'\n'))
        << "the text is kept on the manifest";
}

// Where the reference file fixes the whole text, this test states the rules behind its order, so a
// failure here tells which rule was broken.
TEST_F(TX2MDFeTest, BlocosEmOrdemComDocumentosDentroDaCidadeEAverbacoesDentroDoSeguro)
{
    manifestoCompleto();
    notas({});
    const QStringList l = gerador.gerarMDFe(5899, 1234, {}).linhas;
    // Each city opens its own group and lists its four kinds of document before the next city
    // begins. The fixture gives both cities one document of each kind, so the sequence repeats
    // whole.
    const QStringList cidade{"infMunDescarga", "infCTe", "infCT", "infNFe", "infNF"};
    // The counts follow from the rows: three endorsements of which one is blank leave two NAVER in
    // the first insurance, and the second has one. Three payment components less the unknown kind
    // leave two Comp, and each of the seven instalments has its infPrazo.
    const QStringList esperado = QStringList{"enviMDFe", "infMunCarrega", "infPercurso", "infPercurso"} + cidade + cidade
                             + QStringList{"lacres", "Rodo", "condutor", "veicReboque", "veicReboque", "veicReboque", "seg", "NAVER",
                                           "NAVER", "seg", "NAVER", "infPag", "Comp", "Comp", "infPrazo", "infPrazo", "infPrazo",
                                           "infPrazo", "infPrazo", "infPrazo", "infPrazo"};
    EXPECT_EQ(blocos(l), esperado);
    EXPECT_EQ(l.mid(0, 3), (QStringList{"incluirenviMDFe", "idLote=1234", "versao=3.00"}));
    EXPECT_EQ(l.count("incluirinfMunCarrega"), 1) << "the loading places are grouped by code and name";
    EXPECT_LT(l.indexOf("UFPER_24=PR"), l.indexOf("UFPER_24=SP")) << "the states go in their order";
    // Sao Paulo after Corumba: the cities are ordered by their IBGE code.
    EXPECT_LT(l.indexOf("CMUNDESCARGA_46=3550308"), l.indexOf("CMUNDESCARGA_46=5003207"));
    // The code comes from the contingency key of invoice 58002, reached through the document's
    // id_nota_fiscal.
    EXPECT_TRUE(l.contains("SEGCODBARRA_59=505000000000000000001234567890123451")) << "an NF-e in FS-DA carries its barcode";
    EXPECT_TRUE(l.contains("PIN_67=123456"));
    EXPECT_TRUE(l.contains("XMUNDESCARGA_47=CORUMBA"));
    // The name must match in full, so infNFe groups are not counted here.
    EXPECT_EQ(l.count("incluirinfNF"), 2);
    // The trailers in their order; only the one of another owner carries its owner.
    EXPECT_LT(l.indexOf("PLACA_RODO_17=BBB2B22"), l.indexOf("PLACA_RODO_17=CCC3C33"));
    EXPECT_LT(l.indexOf("PLACA_RODO_17=CCC3C33"), l.indexOf("PLACA_RODO_17=DDD4D44"));
    // Trailer CCC3C33 is the one marked with another owner, and this is its owner's CPF. It equals
    // the driver's CPF in the fixture, so it is the field name that tells them apart.
    EXPECT_EQ(valor(l, "CPF_rodo_37"), "11144477735");
    // The carrier registration is filled with zeros on the left to 8 digits: 4321 becomes
    // 00004321. The manifest's own, 123, gets the same treatment below.
    EXPECT_EQ(valor(l, "RNTRC_rodo_22"), "00004321");
    EXPECT_EQ(l.count("TPPROP_42=2"), 1);
    EXPECT_FALSE(tem(l, "tpProp_33")) << "the carrier's own tractor writes no owner";
    EXPECT_EQ(valor(l, "tpRod_rodo_34"), "03");
    EXPECT_EQ(valor(l, "RNTRC_rodo_2"), "00000123");
    // Insurance: the carrier's and the contracting party's codes, a blank endorsement skipped.
    EXPECT_EQ(l.count("RESPSEG_153=1"), 1);
    EXPECT_EQ(l.count("RESPSEG_153=2"), 1);
    EXPECT_EQ(l.count("NAVER_159=AV-11") + l.count("NAVER_159=AV-12") + l.count("NAVER_159=AV-21"), 3);
    // Instalments numbered in due order, the component of an unknown kind left out.
    QStringList parcelas, vencimentos;
    // Both keys repeat for every instalment, so they are collected in the order of the text. The
    // cuts of 13 and 10 characters are the lengths of the two prefixes with their "=".
    for (const QString& x : l) {
        if (x.startsWith(QLatin1String("NPARCELA_197=")))
            parcelas << x.mid(13);
        if (x.startsWith(QLatin1String("DVENC_198=")))
            vencimentos << x.mid(10);
    }
    EXPECT_EQ(parcelas, (QStringList{"001", "002", "003", "004", "005", "006", "007"}));
    // Dates written as year, month and day sort as text in the same order as in time, so comparing
    // with a sorted copy is enough.
    QStringList ordenados = vencimentos;
    ordenados.sort();
    EXPECT_EQ(vencimentos, ordenados);
    // The earliest instalment is stored second, 10 days after 5 December. Its amount, 1010.00, is
    // checked below.
    EXPECT_EQ(vencimentos.first(), "2026-12-15");
    EXPECT_TRUE(l.contains("VPARCELA_199=1010.00"));
    // Kind 7 would be written with two digits, like the others, so the line to look for is 07.
    EXPECT_FALSE(l.contains("TPCOMP_194=07"));
    EXPECT_TRUE(l.contains("TPCOMP_194=99"));
}

// Checks how stored values become fields: digits, decimals, padding and zone. It then changes the
// rows and generates again to see which fields follow.
TEST_F(TX2MDFeTest, CabecalhoDoManifesto)
{
    manifestoCompleto();
    notas({});
    const QStringList l = gerador.gerarMDFe(5899, 1234, {}).linhas;
    // The issuer's state (MS) keeps its own zone, whatever the connection's.
    EXPECT_EQ(valor(l, "dhEmi_14"), "2026-12-05T14:07:09-04:00");
    EXPECT_EQ(valor(l, "qCarga_75"), "12345.6000") << "the gross weight as stored";
    // The stored 123456.789 is rounded to two decimals, while the weight above keeps four.
    EXPECT_EQ(valor(l, "vCarga_73"), "123456.79");
    EXPECT_EQ(valor(l, "cUF_5"), "50");
    EXPECT_EQ(valor(l, "mod_8"), "58");
    // The manifest's id filled with zeros to 8 digits. Together with the check digit 3 below it
    // matches the last nine digits of the access key, 000058993, so the fixture's id and key have
    // to change together.
    EXPECT_EQ(valor(l, "cMDF_11"), "00005899");
    EXPECT_EQ(valor(l, "cDV_12"), "3");
    // The fixture stores the carrier type as the text TAC, and the layout wants its number.
    EXPECT_EQ(valor(l, "tpTransp_20"), "2");
    // The stored '79.002-000' loses its punctuation.
    EXPECT_EQ(valor(l, "CEP_204"), "79002000");
    EXPECT_EQ(valor(l, "NCM_203"), "02013000");
    EXPECT_EQ(valor(l, "tpCarga_200"), "05");
    // The three spaces inside the text survive; the builder must not collapse them.
    EXPECT_EQ(valor(l, "infCpl_80"), "Carga   refrigerada");
    EXPECT_EQ(valor(l, "qCTe_69"), "2");
    EXPECT_FALSE(tem(l, "ID_MDFE")) << "the last column is never written";
    EXPECT_FALSE(tem(l, "hashCSRT_184"));

    // Counts of 0 stay out; another state's zone is its own.
    exec(QStringLiteral("UPDATE korva_fis.mdfe SET total_quantidade_cte = 0, total_quantidade_nf = 0, total_peso_bruto_carga = 12345.6789"
                        " WHERE id_mdfe = 5899"));
    // The offset is read from the state's row. The clock time stays 14:07:09 below, so the offset
    // is attached to the stored time and the time is not converted.
    exec(QStringLiteral("UPDATE korva_mat.estado SET fuso_horario = '-03:00' WHERE uf = 'MS'"));
    const QStringList m = gerador.gerarMDFe(5899, 1, {}).linhas;
    EXPECT_FALSE(tem(m, "qCTe_69"));
    EXPECT_FALSE(tem(m, "qNF_72"));
    // The NF-e total was not set to 0 and so remains, which shows that the counts are left out one
    // by one.
    EXPECT_EQ(valor(m, "qNFe_71"), "2");
    // Four stored decimals come out unrounded; the 12345.6 above was only filled with zeros.
    EXPECT_EQ(valor(m, "qCarga_75"), "12345.6789");
    EXPECT_EQ(valor(m, "dhEmi_14"), "2026-12-05T14:07:09-03:00");

    // The technical responsible's hash only with the company's setting on.
    exec(QStringLiteral("UPDATE korva_nfe.parametros SET envia_hash_resp_tecnico = 1, id_csrt_resp_tecnico = 7 WHERE codigo_empresa = 1"));
    const QStringList h = gerador.gerarMDFe(5899, 1, QStringLiteral("aGFzaA==")).linhas;
    // The id comes from the company's parameters, while the hash is the caller's text copied as it
    // is, with its "==".
    EXPECT_EQ(valor(h, "idCSRT_183"), "7");
    EXPECT_EQ(valor(h, "hashCSRT_184"), "aGFzaA==");

    // A manifest without model writes no model: the stored column is the field.
    exec(QStringLiteral("UPDATE korva_fis.mdfe SET modelo_codigo_documento = NULL WHERE id_mdfe = 5899"));
    // The fixture's insert does not name this column, yet mod_8 was 58 above, so the database
    // fills it in when the row is created. Clearing it shows that the builder has no default of
    // its own.
    EXPECT_FALSE(tem(gerador.gerarMDFe(5899, 1, {}).linhas, "mod_8"));
}

TEST_F(TX2MDFeTest, NotasTecnicasLigamOsCamposNovosDoPagamento)
{
    // The flags are named after the field they expect and its number. banco191 stands for the bank
    // code, the agency and the payment institution's CNPJ, which appear or vanish together, and
    // antecip218 for both fields of early payment.
    struct Caso {
        QStringList vigentes;
        bool pix;
        bool pix215, banco191, altoDesemp214, adiant216, antecip218, tpValePed212, categ213;
    };
    const QStringList todas{"2021.001", "2021.002", "2022.001"};
    // Each note is tried alone and then all together, with and without a PIX key. Note 2021.001
    // governs the PIX, high-performance, voucher type and vehicle category fields, 2021.002 the
    // advance, and 2022.001 the early payment. PIX replaces the bank only when the key is filled
    // and 2021.001 is in force, so the first row still writes the bank.
    const Caso casos[] = {
        {{}, true, false, true, false, false, false, false, false},
        {{}, false, false, true, false, false, false, false, false},
        {{"2021.001"}, true, true, false, true, false, false, true, true},
        {{"2021.001"}, false, false, true, true, false, false, true, true},
        {{"2021.002"}, false, false, true, false, true, false, false, false},
        {{"2022.001"}, false, false, true, false, false, true, false, false},
        {todas, true, true, false, true, true, true, true, true},
        {todas, false, false, true, true, true, true, true, true},
    };
    // Inserted once, outside the loop, as the voucher is the same for all the cases; repeating it
    // would reuse the same id.
    exec(QStringLiteral("INSERT INTO korva_fis.mdfe_vale_pedagio (id_mdfe_vale_pedagio, id_mdfe, vale_pedagio_fornecedor_cnpj,"
                        " vale_pedagio_num_comprovante, valor, tipo, combinacao_veicular) VALUES (58011, 5801, '61074175000138', 'VP-1', 85.5, '01', 5)"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 pix=%2").arg(c.vigentes.join(u','), QString::number(c.pix)).toStdString());
        notas(c.vigentes);
        pagamento5801(c.pix);
        const QStringList l = gerador.gerarMDFe(5801, 1, {}).linhas;
        EXPECT_EQ(tem(l, "PIX_215"), c.pix215);
        EXPECT_EQ(tem(l, "codBanco_191"), c.banco191);
        EXPECT_EQ(tem(l, "codAgencia_192"), c.banco191);
        EXPECT_EQ(tem(l, "CNPJIPEF_193"), c.banco191);
        EXPECT_EQ(tem(l, "indAltoDesemp_214"), c.altoDesemp214);
        EXPECT_EQ(tem(l, "vAdiant_216"), c.adiant216);
        EXPECT_EQ(tem(l, "indAntecipaAdiant_217"), c.antecip218);
        EXPECT_EQ(tem(l, "tpAntecip_218"), c.antecip218);
        EXPECT_EQ(tem(l, "tpValePed_rodo_212"), c.tpValePed212);
        EXPECT_EQ(tem(l, "CATEGCOMBVEIC_RODO_213"), c.categ213);
        if (c.banco191) {
            // The bank code is written with three digits, zeros on the left.
            EXPECT_EQ(valor(l, "codBanco_191"), "001");
            EXPECT_EQ(valor(l, "codAgencia_192"), "33445");
        }
        if (c.adiant216)
            EXPECT_EQ(valor(l, "vAdiant_216"), "500.00");
        // The stored combination 5 is written with two digits.
        if (c.categ213)
            EXPECT_EQ(valor(l, "CATEGCOMBVEIC_RODO_213"), "05");
        // The voucher's value is not under any of the notes: it is written in every case, while
        // its type and category come and go.
        EXPECT_EQ(valor(l, "vValePed_rodo_71"), "85.50");
    }
}

TEST_F(TX2MDFeTest, NotaTecnicaPorAmbienteEDataFutura)
{
    // Production and homologation read their own date; a date still to come is not in force.
    exec(QStringLiteral("DELETE FROM korva_pdv.nota_tecnica_vigencia WHERE modelo = '58'"));
    // The two dates lie on opposite sides of today, so the answer shows which of them was read.
    // SYSDATE + 30 keeps the production date in the future whenever the test runs.
    exec(QStringLiteral("INSERT INTO korva_pdv.nota_tecnica_vigencia (nota_tecnica, versao, modelo, data_producao, data_homologacao)"
                        " VALUES ('2021.001', '1.01', '58', SYSDATE + 30, DATE '2022-01-03')"));
    struct Caso {
        const char* ambiente;
        bool vigente;
    };
    for (const Caso& c : {Caso{"", false}, Caso{"Produção", false}, Caso{"Homologação", true}}) {
        SCOPED_TRACE(c.ambiente);
        // The environment is a setting of the generator and stays for later calls; this is why it
        // is set again after the loop.
        gerador.ambiente = QString::fromUtf8(c.ambiente);
        EXPECT_EQ(gerador.notaTecnicaVigenteMDFe(QStringLiteral("2021.001"), QStringLiteral("1.01"), 5801), c.vigente);
    }
    // The date function takes (note, company, model, version, environment).
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TO_CHAR(korva_pdv.datavigencianotatecnica('2021.001', 1, '58', '1.01', 'H'),"
                                           " 'YYYY-MM-DD') FROM DUAL"))
                  .toString(),
              "2022-01-03");
    // The single letter is used from here on, as in the call to the database function above.
    gerador.ambiente = QStringLiteral("H");
    EXPECT_FALSE(gerador.notaTecnicaVigenteMDFe(QStringLiteral("2021.001"), QStringLiteral("1.01"), 999999)) << "no manifest, no note";
    // Without a manifest the date returned is 1 January 2021, which is already past. Comparing
    // that date alone with today would say that the note is in force, whereas the check above must
    // answer false.
    EXPECT_EQ(gerador.retornaVigenciaNotaTecnicaMDFe(QStringLiteral("2021.001"), QStringLiteral("1.01"), 999999).date(), QDate(2021, 1, 1));
}

// The contracting party's row exists in every case, so its absence from the text is due to the
// CIOT or the voucher.
TEST_F(TX2MDFeTest, ContratanteSoSemCIOTPreenchidoNemValePedagio)
{
    exec(QStringLiteral("INSERT INTO korva_fis.mdfe_contratante (id_mdfe_contratante, id_mdfe, cnpj_contratante, nome_contratante,"
                        " numero_contrato, valor_global_contrato) VALUES (58011, 5801, '33444555000172', 'SUPERMERCADOS PANTANAL LTDA', 'C-9', 50000)"));
    struct Caso {
        const char* descricao;
        const char* ciot;      // REGISTRO_CIOT, null for no CIOT row
        const char* cnpj;      // its responsible's CNPJ
        bool vale;
        bool contratante, infciot;
    };
    // A CIOT counts only with its responsible's CNPJ. Without it the CIOT is not written and does
    // not displace the contracting party either, so the third case ends like the first.
    const Caso casos[] = {
        {"nada", nullptr, nullptr, false, true, false},
        {"CIOT completo", "123", "12345678000195", false, false, true},
        {"CIOT sem CNPJ", "123", nullptr, false, true, false},
        {"vale-pedágio", nullptr, nullptr, true, false, false},
    };
    notas({"2022.001"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Both tables are emptied in each round so that no CIOT or voucher of an earlier case
        // remains; the fixed id 58011 could not be inserted again otherwise.
        exec(QStringLiteral("DELETE FROM korva_fis.mdfe_ciot WHERE id_mdfe = 5801"));
        exec(QStringLiteral("DELETE FROM korva_fis.mdfe_vale_pedagio WHERE id_mdfe = 5801"));
        if (c.ciot)
            exec(QStringLiteral("INSERT INTO korva_fis.mdfe_ciot (id_mdfe_ciot, id_mdfe, registro_ciot, cnpj_responsavel_ciot) VALUES (58011, 5801, :1, :2)"),
                 {QString::fromLatin1(c.ciot), c.cnpj ? QVariant(QString::fromLatin1(c.cnpj)) : QVariant()});
        // A voucher with nothing but a value is enough to leave the contracting party out.
        if (c.vale)
            exec(QStringLiteral("INSERT INTO korva_fis.mdfe_vale_pedagio (id_mdfe_vale_pedagio, id_mdfe, valor) VALUES (58011, 5801, 10)"));
        const QStringList l = gerador.gerarMDFe(5801, 1, {}).linhas;
        // Unlike blocos and valor, contains on the list compares case, so the line has to be given
        // in the capitals the builder uses.
        EXPECT_EQ(l.contains("INCLUIRINFCONTRATANTE"), c.contratante);
        EXPECT_EQ(l.contains("INCLUIRINFCIOT"), c.infciot);
        // The stored 123 is filled with zeros on the left to 12 digits.
        if (c.infciot)
            EXPECT_TRUE(l.contains("CIOT_RODO_3=000000000123"));
        if (c.contratante) {
            EXPECT_TRUE(l.contains("NROCONTRATO_219=C-9"));
            EXPECT_TRUE(l.contains("VCONTRATOGLOBAL_220=50000.00"));
        }
    }
}

TEST_F(TX2MDFeTest, ManifestoSemChaveNaoEscreveNada)
{
    // A recognisable old text is stored together with the missing key, so the test can tell
    // whether the failed call touched it.
    exec(QStringLiteral("UPDATE korva_fis.mdfe SET chave_acesso = NULL, arquivo_tx2 = 'anterior' WHERE id_mdfe = 5801"));
    try {
        gerador.gerarMDFe(5801, 1, {});
        FAIL() << "no key: the send must stop";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    }
    // The error must come before the text is saved: the previous one is still there after the
    // failure.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT arquivo_tx2 FROM korva_fis.mdfe WHERE id_mdfe = 5801")).toString(), "anterior");
    EXPECT_THROW(gerador.gerarMDFe(999999, 1, {}), platform::db::Error) << "a manifest that does not exist has no key either";
}

// Each call draws a new number even if no lot is sent with it. The exact step of one holds as long
// as nothing else draws from the sequence between the two calls.
TEST_F(TX2MDFeTest, LotesSeguemASequenciaDosManifestos)
{
    const double a = proximoLoteMDFe();
    EXPECT_EQ(proximoLoteMDFe(), a + 1);
}

} // namespace
