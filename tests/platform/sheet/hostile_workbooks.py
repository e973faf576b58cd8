# Workbooks made to exhaust a reader, written by the zipfile module as a
# stream: the parts inside are large, the files small; and .xls workbooks
# whose header declares more than the format holds.
#   python3 hostile_workbooks.py KIND FILE
import itertools, os, struct, sys, zipfile
kind, path = sys.argv[1], sys.argv[2]
M = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
P = 'http://schemas.openxmlformats.org/package/2006/relationships'

def rep(piece, n, k=200000):
    while n > 0:
        m = min(n, k)
        yield piece * m
        n -= m

def inl(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)

def pieces(f, parts):
    for piece in parts:
        f.write(piece.encode() if isinstance(piece, str) else piece)

def xlsx(rows, strings=(), root='', before=()):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr('_rels/.rels', '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (P, R))
        z.writestr('xl/workbook.xml', '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>' % (M, R))
        z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (P, R, R))
        with z.open('xl/worksheets/sheet1.xml', 'w') as f:
            f.write(('<worksheet xmlns="%s"%s>' % (M, root)).encode())
            pieces(f, before)
            f.write(('<sheetData><row r="1">%s%s</row>' % (inl('A1', 'Id'), inl('B1', '收件人姓名'))).encode())
            pieces(f, rows)
            f.write(b'</sheetData></worksheet>')
        with z.open('xl/sharedStrings.xml', 'w') as f:
            f.write(('<sst xmlns="%s">' % M).encode())
            pieces(f, strings)
            f.write(b'</sst>')

def ods(rows):
    T = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0'
    O = 'urn:oasis:names:tc:opendocument:xmlns:office:1.0'
    X = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet')
        with z.open('content.xml', 'w') as f:
            f.write(('<office:document-content xmlns:office="%s" xmlns:table="%s" xmlns:text="%s">'
                     '<office:body><office:spreadsheet><table:table table:name="S">'
                     '<table:table-row><table:table-cell><text:p>Id</text:p></table:table-cell>'
                     '<table:table-cell><text:p>收件人姓名</text:p></table:table-cell></table:table-row>'
                     % (O, T, X)).encode())
            pieces(f, [rows] if isinstance(rows, str) else rows)
            f.write(b'</table:table></office:spreadsheet></office:body></office:document-content>')

def xls(rows, columns):
    # The list fixture (BIFF8) with the rows and columns of its sheet's
    # DIMENSIONS record (type 0x0200, 14 bytes) changed.
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data', 'list.xls'), 'rb') as f:
        d = bytearray(f.read())
    at = d.find(b'\x00\x02\x0e\x00')
    if at < 0 or d.find(b'\x00\x02\x0e\x00', at + 1) >= 0:
        sys.exit('list.xls: not one DIMENSIONS record')
    struct.pack_into('<IIHH', d, at + 4, 0, rows, 0, columns)
    with open(path, 'wb') as f:
        f.write(d)

def cell(text, columns=1):
    return '<table:table-cell table:number-columns-repeated="%d"><text:p>%s</text:p></table:table-cell>' % (columns, text)

if kind == 'xfd':
    # 6,000 rows, each with one cell in the last column.
    xlsx(''.join('<row r="%d">%s</row>' % (r, inl('XFD%d' % r, 'x')) for r in range(2, 6002)))
elif kind == 'strings':
    # 50 million empty shared strings after two real ones; row 2 uses the
    # first, row 3 the last.
    xlsx(['<row r="2">%s<c r="B2" t="s"><v>0</v></c></row>' % inl('A2', '1'),
          '<row r="3">%s<c r="B3" t="s"><v>50000001</v></c></row>' % inl('A3', '2')],
         itertools.chain(['<si><t>张三</t></si><si><t>李四</t></si>'], rep(b'<si/>', 50000000)))
elif kind == 'bigcell':
    # One cell of 200 MB in row 3.
    xlsx(itertools.chain(['<row r="2">%s%s</row>' % (inl('A2', '1'), inl('B2', '张三')),
                          '<row r="3"><c r="B3" t="inlineStr"><is><t>'],
                         rep(b'x', 200 << 20, 1 << 20), ['</t></is></c></row>']))
elif kind == 'attributes':
    # 300,000 attributes on <worksheet>.
    xlsx(['<row r="2">%s%s</row>' % (inl('A2', '1'), inl('B2', '张三'))],
         root=''.join(' a%d="1"' % i for i in range(300000)))
elif kind == 'afterstop':
    # Row 3 ends the list import (column 2 blank); row 4 would hang a reader.
    xlsx(['<row r="2">%s%s</row>' % (inl('A2', '1'), inl('B2', '张三')),
          '<row r="3">%s</row>' % inl('A3', '2'),
          '<row r="4"%s>%s</row>' % (''.join(' a%d="1"' % i for i in range(300000)), inl('B4', '李四'))])
elif kind == 'odsgrid':
    # 1,048,575 rows of 16,384 cells, declared by one repeated row.
    ods('<table:table-row table:number-rows-repeated="1048575">%s</table:table-row>' % cell('王五', 16384))
elif kind == 'odsrows':
    # One row of two cells, repeated 1,048,575 times.
    ods('<table:table-row table:number-rows-repeated="1048575">%s%s</table:table-row>' % (cell('1'), cell('王五')))
elif kind == 'odsspaces':
    # A cell of 200 million blanks, written as runs of 1,024.
    ods('<table:table-row>%s<table:table-cell><text:p>%s</text:p></table:table-cell></table:table-row>'
        % (cell('1'), '<text:s text:c="1024"/>' * 200000))
elif kind == 'deep':
    # 6 million elements nested before <sheetData>.
    xlsx(['<row r="2">%s%s</row>' % (inl('A2', '1'), inl('B2', '张三'))],
         before=itertools.chain(rep(b'<a>', 6000000), rep(b'</a>', 6000000)))
elif kind == 'inflated':
    # 62 million empty elements after row 2: 248 MB inflated, just under
    # the reader's bound on a part, from some 240 KB.
    xlsx(itertools.chain(['<row r="2">%s%s</row>' % (inl('A2', '1'), inl('B2', '张三'))],
                         rep(b'<x/>', 62000000), ['<row r="3">%s%s</row>' % (inl('A3', '2'), inl('B3', '李四'))]))
elif kind == 'odsdeep':
    # A cell whose paragraph nests 3 million spans.
    ods(itertools.chain(['<table:table-row>', cell('1'), '<table:table-cell><text:p>'],
                        rep('<text:span>', 3000000), ['王五'], rep('</text:span>', 3000000),
                        ['</text:p></table:table-cell></table:table-row>']))
elif kind == 'xlsrows':
    # 65,537 rows of 5 columns: one row more than the format holds.
    xls(65537, 5)
elif kind == 'xlscolumns':
    # 6 rows of 257 columns: one column more than the format holds.
    xls(6, 257)
elif kind == 'xlsgrid':
    # 65,537 rows of 256 columns, more cells than the library takes.
    xls(65537, 256)
else:
    sys.exit('unknown kind ' + kind)
