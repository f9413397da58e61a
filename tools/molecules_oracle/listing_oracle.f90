! Expected text of the molecule and free-atom listings for the tests of
! library/molecules (molecular_crystal_listing_test.cpp). The gfortran run time decides the
! number layout. Build and run:
!   gfortran -o /tmp/listing_oracle listing_oracle.f90 && /tmp/listing_oracle > ../../library/molecules/tests/data/listing_expected.txt
program listing_oracle
  implicit none
  real(4) :: centre(3), ccodes(3), orient(3), ocodes(3), t(6), tc(6), l(6), lc(6), s(3,3), sc(3,3), m(3,3)
  real(4) :: coor(3,3), codes(3,3), biso(3), occ(3), bcode(3), ocode(3), sum3(3)
  integer :: conn(3,3), i
  character(len=20) :: lab(3)
  character(len=4) :: spc(3)
  real(8), parameter :: to_rad = 0.017453292519943295d0

  centre = (/0.25, 0.25, 0.0/); ccodes = (/11.0, 12.0, 13.0/)
  orient = (/10.0, 20.0, 30.0/); ocodes = (/21.0, 22.0, 23.0/)
  t = (/0.01, 0.02, 0.03, 0.001, 0.002, 0.003/); tc = (/1.0, 2.0, 3.0, 4.0, 5.0, 6.0/)
  l = (/0.1, 0.2, 0.3, -0.1, -0.2, -0.3/); lc = (/7.0, 8.0, 9.0, 0.0, 0.0, 0.0/)
  do i = 1, 3
     s(i,:) = (/0.1*i, 0.2*i, 0.3*i/)
     sc(i,:) = (/real(i), real(i) + 10.0, real(i) + 20.0/)
  end do
  m(1,:) = (/0.5, -0.25, 0.125/); m(2,:) = (/1.0, 2.0, -3.0/); m(3,:) = (/0.0, 0.0, 1.0/)
  lab = (/'O1                  ', 'H1                  ', 'H2                  '/)
  spc = (/'O   ', 'H   ', 'ZE  '/)
  coor(:,1) = (/0.0, 0.0, 0.0/); coor(:,2) = (/0.96, 0.0, 0.0/); coor(:,3) = (/-0.24, 0.93, 0.0/)
  conn(:,1) = (/0, 0, 0/); conn(:,2) = (/1, 0, 0/); conn(:,3) = (/1, 2, 0/)
  biso = (/1.0, 2.0, 0.5/); occ = (/1.0, 0.5, 1.0/)
  codes = 0.0; bcode = (/0.0, 31.0, 0.0/); ocode = (/0.0, 0.0, 0.000001/)

  ! placed Cartesian molecule with the three tensors
  write(6,'(/,/,a,a)') ' =>  MOLECULE of name :  ', 'water'
  write(6,'(a)') '            Type of Molecular description: CARTESIAN COORDINATES'
  write(6,'(a,i3)') '                          Number of atoms: ', 3
  write(6,'(a,3f11.5)') '         Fractional coordinates of centre: ', centre
  write(6,'(a,3f11.5)') '                         Refinement codes: ', ccodes
  write(6,'(a,3f11.5,a,3f9.5,a)') '   Orientation EULER angles (alp,bet,gam): ', orient, ' (radians:', &
       dble(orient(1))*to_rad, dble(orient(2))*to_rad, dble(orient(3))*to_rad, ')'
  write(6,'(a,3f11.5)') '                         Refinement codes: ', ocodes
  write(6,'(a,6f11.5)') '       T-tensor (T11,T22,T33,T12,T13,T23): ', t
  write(6,'(a,6f11.5)') '                         Refinement codes: ', tc
  write(6,'(a,6f11.5)') '       L-tensor (L11,L22,L33,L12,L13,L23): ', l
  write(6,'(a,6f11.5)') '                         Refinement codes: ', lc
  write(6,'(a,3f11.5,5x,3f11.5)') '       S-tensor             (S11,S12,S13): ', s(1,:), sc(1,:)
  write(6,'(a,3f11.5,5x,3f11.5)') '     + Refinement codes     (S21,S22,S23): ', s(2,:), sc(2,:)
  write(6,'(a,3f11.5,5x,3f11.5)') '                            (S31,S32,S33): ', s(3,:), sc(3,:)
  write(6,'(t29,a)') 'Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ '
  sum3 = 0.0
  do i = 1, 3
     if (spc(i) /= 'ZE  ') sum3 = sum3 + coor(:,i)
     write(6,'(t29,a,2x,a,3f12.5,3i4,2f12.5)') lab(i), spc(i), coor(:,i), conn(:,i), biso(i), occ(i)
     if (any(abs(codes(:,i)) > 1.0e-5) .or. abs(bcode(i)) > 1.0e-5 .or. abs(ocode(i)) > 1.0e-5) &
          write(6,'(t41,3f12.5,12x,2f12.5)') codes(:,i), bcode(i), ocode(i)
  end do
  write(6,'(/,/,a,3f10.5)') '  => Geometrical centre of molecule ( water ):', sum3 / real(3)
  write(6,'(/,a)') '  => Euler Matrix of molecule ( water ):'
  do i = 1, 3
     write(6,'(t29,3f10.5)') m(i,:)
  end do

  ! free Z-matrix molecule (lower-case letter), one atom
  write(6,'(/,/,a,a)') ' =>  MOLECULE of name :  ', 'chain'
  write(6,'(a)') '            Type of Molecular description: Z-MATRIX'
  write(6,'(a,i3)') '                          Number of atoms: ', 1
  write(6,'(t29,a)') 'Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 '
  write(6,'(t29,a,2x,a,3f12.5,3i4)') 'C1                  ', 'DU  ', 1.5, 120.0, -60.0, 3, 2, 1
  write(6,'(/,a)') '  => Euler Matrix of molecule ( chain ):'
  do i = 1, 3
     write(6,'(t29,3f10.5)') 0.0, 0.0, 0.0
  end do

  ! free atoms
  write(6,'(a)') ' '
  write(6,'(a,i4)') ' => Number of Free Atoms: ', 2
  write(6,'(a)') ' '
  write(6,'(t5,a)') ' Atom      Chem        x/a        y/b        z/c       Occ     Biso'
  write(6,'(t5,a)') '===================================================================='
  write(6,'(t5,a,t16,a,t21,5f11.4)') 'Fe1234567890ABCDEFGH', 'Fe', 0.125, 0.5, -0.75, 1.0, 0.8
  write(6,'(t5,a,t16,a,t21,5f11.4)') 'O1                  ', 'O ', 0.0, 12345678.0, 0.3333333, 0.5, 1.25
end program listing_oracle
