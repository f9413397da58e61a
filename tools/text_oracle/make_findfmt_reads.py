#!/usr/bin/python3
"""Values that the Fortran run time (gfortran) reads from data lines with the formats
the data-line reader builds for them. Writes library/text/tests/data/findfmt_reads.txt:
one case per block: the line, the template, the format, then one value per field."""
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', '..', 'library', 'text', 'tests', 'data', 'findfmt_reads.txt')

# (data line, template, format built for it)
CASES = [
    ("1 2 3 4 1.5 2.5 3.5", "iiiifff", "(i1,i2,i2,i2,f4.0,f4.0,f4.0)"),
    ("Fe1 3 0.5 0.25", "8iff", "(a3,i2,f4.0,f5.0)"),
    ("  abcde", "5", "(tr2,a5)"),
    ("1 2", "iii", "(i1,i2,i1)"),
    ("7 1.5", "ifif8", "(i1,f4.0,i1,f1.0,tr1,a8)"),
    ("1.5-2.0", "ff", "(f3.0,f4.0)"),
    ("1.5e-3 7", "fi", "(f6.0,i2)"),
    ("-1.5E+03 12", "fi", "(f8.0,i3)"),
    ("  -3   250 1d2", "iif", "(i4,i6,f4.0)"),
    ("O2   -0.25  1", "2fi", "(a2,f8.0,i3)"),
    ("x    Cu 17", "1Bi", "(a1,tr4,a2,i3)"),
    ("12 .5 -.25 3.", "ifff", "(i2,f3.0,f5.0,f3.0)"),
    ("100 0.333333 1.0E-10", "iff", "(i3,f9.0,f8.0)"),
    ("Si 0.125 0.125 0.125 1.0", "2ffff", "(a2,f6.0,f6.0,f6.0,f4.0)"),
]


def fields(fmt):
    """The descriptors of a built format as (kind, skip, descriptor) per field."""
    items = fmt[1:-1].split(',')
    out, pos, k = [], 0, 0
    while k < len(items):
        d = items[k]
        if d.startswith('tr'):
            b = int(d[2:])
            a = items[k + 1]
            out.append(('a', pos + b, a))
            pos += b + int(a[1:])
            k += 2
            continue
        m = re.match(r'([ifa])(\d+)', d)
        w = int(m.group(2))
        out.append((m.group(1), pos, d))
        pos += w
        k += 1
    return out


def main():
    src = os.path.join(HERE, 'read_field.f90')
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, 'read_field')
        subprocess.run(['gfortran', '-O0', '-o', exe, src], check=True)
        requests, shape = [], []
        for line, tmpl, fmt in CASES:
            fl = fields(fmt)
            shape.append(len(fl))
            for kind, skip, desc in fl:
                f = '(' + (f'{skip}x,' if skip else '') + desc + ')'
                requests += [kind, f, line]
        res = subprocess.run([exe], input='\n'.join(requests) + '\n', capture_output=True, text=True, check=True)
        values = res.stdout.splitlines()
    with open(OUT, 'w') as out:
        out.write('# line | template | format | values read by gfortran, one per field\n')
        k = 0
        for (line, tmpl, fmt), n in zip(CASES, shape):
            out.write(f'{line}|{tmpl}|{fmt}|' + '|'.join(v.strip() for v in values[k:k + n]) + '\n')
            k += n


if __name__ == '__main__':
    main()
