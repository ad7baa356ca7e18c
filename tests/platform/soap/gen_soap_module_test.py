"""The SOAP generator's connector profile: what it refuses, and what a small table gives."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1)

BASE = '''module M
profile connector
const Namespace urn:m
class Item Namespace
  Codigo string opt
array ArrayOfItem Namespace Item
class Pedido Namespace
  Itens ArrayOfItem opt
interface IPedidos Namespace document utf-8 action=urn:m#%operationName% abstract
operation Envia ArrayOfItem
  senha string secret
  pedido Pedido
'''


def run(schema, extra=None):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'M.schema')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(schema)
        for name, text in (extra or {}).items():
            with open(os.path.join(d, name), 'w', encoding='utf-8') as f:
                f.write(text)
        p = subprocess.run([sys.executable, GENERATOR, path, d, 'connectors/M.h', '1'],
                           capture_output=True, text=True)
        out = {}
        if p.returncode == 0:
            for n in ('M.h', 'M_reg.cpp', 'M_types1.cpp'):
                with open(os.path.join(d, n), encoding='utf-8') as f:
                    out[n] = f.read()
        return p.returncode, p.stderr, out


class Recusa(unittest.TestCase):
    CASES = [
        ('tipo desconhecido', BASE.replace('Codigo string opt', 'Codigo strng opt'), 'unknown type strng'),
        ('registrado duas vezes', BASE + 'order\n  Item Item\n', 'Item registered twice'),
        ('nome da ordem desconhecido', BASE + 'order\n  Itemm\n', 'unknown name Itemm'),
        ('item de propriedade que não é array', BASE + 'order\n  Pedido.Codigo\n', 'Pedido.Codigo is no array property'),
        ('base declarada depois', BASE + 'class Filho Namespace base=Neto\nclass Neto Namespace\n', 'not declared before it'),
        ('fábrica de interface não abstrata',
         BASE.replace(' abstract', '') + 'factory GetP IPedidos S P address=Namespace wsdl-suffix=?WSDL\n',
         'the interface is not abstract'),
        ('configuração sem gancho de endereço',
         BASE + 'factory GetP IPedidos S P setting=X soap=Namespace wsdl=Namespace\n', 'no address hook'),
        ('marca desconhecida', BASE.replace('senha string secret', 'senha string segredo'), 'unknown flag'),
        ('operação fora de interface', 'module M\nprofile connector\noperation X void\n', 'outside an interface'),
    ]

    def test_recusas(self):
        for nome, schema, erro in self.CASES:
            with self.subTest(nome):
                rc, err, _ = run(schema)
                self.assertNotEqual(rc, 0)
                self.assertIn(erro, err)


class Tabela(unittest.TestCase):
    def test_registra_o_que_a_tabela_diz(self):
        rc, err, out = run(BASE + 'order\n  Item ArrayOfItem Pedido.Itens\n')
        self.assertEqual(rc, 0, err)
        reg = out['M_reg.cpp']
        # the action keeps its "#" (a comment starts only after a space)
        self.assertIn('QStringLiteral("urn:m#%operationName%")', reg)
        self.assertIn('secretParam<QString>("senha")', reg)
        self.assertIn('r.RegisterInvokeOptions(IPedidos_Info(), ioDocument);', reg)
        self.assertIn('RegisterExternalPropName(Pedido::staticClassInfo(), QStringLiteral("Itens"), '
                      'QStringLiteral("[ArrayItemName=\\"Item\\"]"))', reg)
        # registrations in the order of the table
        self.assertLess(reg.index('RegisterXSClass(Item::'), reg.index('RegisterXSInfo(typeOf<::M::ArrayOfItem>'))
        h = out['M.h']
        self.assertIn('virtual ::M::ArrayOfItem Envia(const QString& senha, const std::unique_ptr<::M::Pedido>& pedido) = 0;', h)

    def test_inclui_operacoes_de_outro_arquivo(self):
        schema = BASE + 'include Outras.schema\n'
        rc, err, out = run(schema, {'Outras.schema': 'operation Outra void\n  valor variant inout\n'})
        self.assertEqual(rc, 0, err)
        self.assertIn('{"Outra", {param<QVariant>("valor", Direction::InOut)}, nullptr}', out['M_reg.cpp'])
        self.assertIn('virtual void Outra(QVariant& valor) = 0;', out['M.h'])

    def test_sem_ordem_nada_registrado(self):
        rc, err, out = run(BASE)
        self.assertEqual(rc, 0, err)
        self.assertNotIn('RegisterXSClass', out['M_reg.cpp'])


if __name__ == '__main__':
    unittest.main()
