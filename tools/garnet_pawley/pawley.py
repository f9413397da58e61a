# Whole-pattern (Pawley) fit of the garnet D1A pattern with free intensities: an
# independent estimate of the cell under the engine's peak-position model (zero plus the
# Debye-Scherrer cos 2theta and sin 2theta terms) and its TCH pseudo-Voigt with the
# control file's U, V, W start and fixed X, Y. Needs numpy and scipy (Debian python3).
# Usage: /usr/bin/python3 pawley.py examples/korvcon/garnet.raw > engine/console/tests/data/garnet_pawley_reference.txt
import sys
import numpy as np, itertools
from scipy.optimize import least_squares
lines=open(sys.argv[1]).read().splitlines()
vals=[]
for ln in lines[2:]:
    ln=ln.rstrip('\r')
    for k in range(10):
        f=ln[8*k:8*k+8]
        if len(f)<8: break
        c=int(f[:2] or 0); y=float(f[2:])
        vals.append((c,y))
vals=vals[:2679]
c=np.array([v[0] for v in vals],float); y=np.array([v[1] for v in vals])
tt=24.0+0.05*np.arange(2679)
var=y/np.maximum(c,1); w=1/var
lam=1.909
# Ia-3d reflections (origin 2): general h+k+l=2n; 0kl: k,l=2n; hhl: 2h+l=4n; h00: h=4n
def allowed(h,k,l):
    if (h+k+l)%2: return False
    hs=sorted([abs(h),abs(k),abs(l)])
    # reduce to conditions on permutations
    for a,b,cc in itertools.permutations((h,k,l)):
        if a==0 and (b%2 or cc%2): return False
        if a==b and (2*a+cc)%4: return False
        if b==0 and cc==0 and a%4: return False
    return True
N=set()
for h in range(0,20):
  for k in range(0,h+1):
    for l in range(0,k+1):
      if (h,k,l)==(0,0,0): continue
      if allowed(h,k,l): N.add(h*h+k*k+l*l)
def tch(x,H_G,H_L):
    H=(H_G**5+2.69269*H_G**4*H_L+2.42843*H_G**3*H_L**2+4.47163*H_G**2*H_L**3+0.07842*H_G*H_L**4+H_L**5)**0.2
    q=H_L/H; eta=1.36603*q-0.47719*q*q+0.11116*q**3
    G=np.sqrt(4*np.log(2)/np.pi)/H*np.exp(-4*np.log(2)*x*x/(H*H))
    L=2/(np.pi*H)/(1+4*x*x/(H*H))
    return eta*L+(1-eta)*G
X,Y=0.057296,0.010938
def model(p,Ns):
    a,Z,Sc,Ss,U,V,W,b0,b1,b2=p[:10]; I=p[10:]
    out=b0+b1*(tt/90-1)+b2*(tt/90-1)**2
    for n,Ii in zip(Ns,I):
        d=a/np.sqrt(n); s=lam/(2*d)
        if s>=1: continue
        t2=2*np.degrees(np.arcsin(s)); th=np.radians(t2/2)
        pos=t2+Z+Sc*np.cos(np.radians(t2))+Ss*np.sin(np.radians(t2))
        HG=np.sqrt(max(U*np.tan(th)**2+V*np.tan(th)+W,1e-6)); HL=X*np.tan(th)+Y/np.cos(th)
        m=np.abs(tt-pos)<12*HG+20*HL
        out[m]+=Ii*tch(tt[m]-pos,HG,HL)
    return out
a0=12.1839
Ns=sorted(n for n in N if lam/(2*a0/np.sqrt(n))<np.sin(np.radians(79.5)))
def res(p): return (model(p,Ns)-y)*np.sqrt(w)
p0=np.r_[12.1839,-0.076,-0.082,0.0935,0.1431,-0.3567,0.3166,122,-37,48,np.full(len(Ns),100.0)]
# initial intensities by linear least squares
A=[]
base=p0.copy(); base[10:]=0
for i in range(len(Ns)):
    q=base.copy(); q[10+i]=1; A.append(model(q,Ns)-model(base,Ns))
A=np.array(A).T
I0=np.linalg.lstsq(A*np.sqrt(w)[:,None],(y-model(base,Ns))*np.sqrt(w),rcond=None)[0]
p0[10:]=I0
# From the engine's minimum and from the published corrections: both must end at one point.
fits=[]
for start in [p0, np.r_[12.1817,-0.1292,-0.0548,0.1251,p0[4:]]]:
    r=least_squares(res,start,method='lm',x_scale='jac',xtol=1e-12,ftol=1e-12,max_nfev=20000)
    J=r.jac; chi2=np.sum(r.fun**2)/(len(y)-len(r.x)); cov=np.linalg.inv(J.T@J)*chi2
    fits.append((r.x, np.sqrt(np.diag(cov)), chi2))
assert abs(fits[0][0][0]-fits[1][0][0]) < 1e-5
x, e, chi2 = fits[0]
print('# garnet D1A Pawley fit, %d distinct d, %d points, reduced chi2 %.3f' % (len(Ns), len(y), chi2))
print('# name value esd')
for k, name in enumerate(['a', 'Zero', 'SyCos', 'SySin']):
    print('%s %.6f %.6f' % (name, x[k], e[k]))
