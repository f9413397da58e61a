! Prints tables of formatted and list-directed output and input as the Fortran run
! time does them. One case per line, fields separated by tabs:
!   W  kind  format  values  results      formatted write
!   L  kind  -       values  results      list-directed write
!   R  kind  format  [record]  n  results formatted read of n values
!   Q  kind  -       [record]  n  results list-directed read of n values
! kind is i (integer*4), r4, r8, l (logical) or a (text). Real values are given by
! their bits in hexadecimal; written records appear as [record][record]...;
! read results are the values read (separated by blanks, texts in brackets), or
! ERR / EOF when the read fails.
module oracle
  implicit none
  character(len=*), parameter :: scratch = 'format_oracle_scratch.txt'
  character(len=1), parameter :: tab = achar(9)
contains

  function records() result(res)
    character(len=:), allocatable :: res
    character(len=2000) :: buf
    integer :: ios, n
    res = ''
    open(21, file=scratch, status='old', action='read')
    do
      read(21, '(a)', advance='no', size=n, iostat=ios) buf
      if (is_iostat_end(ios)) exit
      res = res // '[' // buf(1:n) // ']'
    end do
    close(21)
  end function

  function hex4(x) result(h)
    real(4), intent(in) :: x
    character(len=8) :: h
    write(h, '(Z8.8)') transfer(x, 0_4)
  end function

  function hex8(x) result(h)
    real(8), intent(in) :: x
    character(len=16) :: h
    write(h, '(Z16.16)') transfer(x, 0_8)
  end function

  function itoa(i) result(s)
    integer, intent(in) :: i
    character(len=:), allocatable :: s
    character(len=20) :: b
    write(b, '(I0)') i
    s = trim(b)
  end function

  subroutine out(tag, kind, fmt, vals, res)
    character(len=*), intent(in) :: tag, kind, fmt, vals, res
    write(*, '(a)') tag // tab // kind // tab // fmt // tab // vals // tab // res
  end subroutine

  subroutine open_scratch()
    open(20, file=scratch, status='replace', action='write')
  end subroutine

  function finish(ios) result(res)
    integer, intent(in) :: ios
    character(len=:), allocatable :: res
    close(20)
    if (ios /= 0) then
      res = 'ERR'
    else
      res = records()
    end if
  end function

  subroutine w_r8(fmt, x)
    character(len=*), intent(in) :: fmt
    real(8), intent(in) :: x(:)
    character(len=:), allocatable :: v
    integer :: ios, k
    v = ''
    do k = 1, size(x)
      if (k > 1) v = v // ' '
      v = v // hex8(x(k))
    end do
    call open_scratch()
    if (fmt == '*') then
      write(20, *, iostat=ios) x
      call out('L', 'r8', '-', v, finish(ios))
    else
      write(20, fmt, iostat=ios) x
      call out('W', 'r8', fmt, v, finish(ios))
    end if
  end subroutine

  subroutine w_r4(fmt, x)
    character(len=*), intent(in) :: fmt
    real(4), intent(in) :: x(:)
    character(len=:), allocatable :: v
    integer :: ios, k
    v = ''
    do k = 1, size(x)
      if (k > 1) v = v // ' '
      v = v // hex4(x(k))
    end do
    call open_scratch()
    if (fmt == '*') then
      write(20, *, iostat=ios) x
      call out('L', 'r4', '-', v, finish(ios))
    else
      write(20, fmt, iostat=ios) x
      call out('W', 'r4', fmt, v, finish(ios))
    end if
  end subroutine

  subroutine w_i(fmt, x)
    character(len=*), intent(in) :: fmt
    integer, intent(in) :: x(:)
    character(len=:), allocatable :: v
    integer :: ios, k
    v = ''
    do k = 1, size(x)
      if (k > 1) v = v // ' '
      v = v // itoa(x(k))
    end do
    call open_scratch()
    if (fmt == '*') then
      write(20, *, iostat=ios) x
      call out('L', 'i', '-', v, finish(ios))
    else
      write(20, fmt, iostat=ios) x
      call out('W', 'i', fmt, v, finish(ios))
    end if
  end subroutine

  subroutine w_l(fmt, x)
    character(len=*), intent(in) :: fmt
    logical, intent(in) :: x(:)
    character(len=:), allocatable :: v
    integer :: ios, k
    v = ''
    do k = 1, size(x)
      if (k > 1) v = v // ' '
      if (x(k)) then
        v = v // 'T'
      else
        v = v // 'F'
      end if
    end do
    call open_scratch()
    if (fmt == '*') then
      write(20, *, iostat=ios) x
      call out('L', 'l', '-', v, finish(ios))
    else
      write(20, fmt, iostat=ios) x
      call out('W', 'l', fmt, v, finish(ios))
    end if
  end subroutine

  subroutine w_a(fmt, x)
    character(len=*), intent(in) :: fmt, x
    integer :: ios
    call open_scratch()
    if (fmt == '*') then
      write(20, *, iostat=ios) x
      call out('L', 'a', '-', '[' // x // ']', finish(ios))
    else
      write(20, fmt, iostat=ios) x
      call out('W', 'a', fmt, '[' // x // ']', finish(ios))
    end if
  end subroutine

  function status_text(ios) result(res)
    integer, intent(in) :: ios
    character(len=:), allocatable :: res
    if (ios < 0) then
      res = 'EOF'
    else
      res = 'ERR'
    end if
  end function

  ! Reads: values start from -1 (numbers), F (logicals), 'none' (texts) so that
  ! values left unchanged show.
  subroutine r_r8(fmt, rec, n)
    character(len=*), intent(in) :: fmt, rec
    integer, intent(in) :: n
    real(8) :: x(n)
    character(len=:), allocatable :: res
    integer :: ios, k
    x = -1.0d0
    if (fmt == '*') then
      read(rec, *, iostat=ios) x
    else
      read(rec, fmt, iostat=ios) x
    end if
    if (ios /= 0) then
      res = status_text(ios)
    else
      res = ''
      do k = 1, n
        if (k > 1) res = res // ' '
        res = res // hex8(x(k))
      end do
    end if
    call put_read(fmt, 'r8', rec, n, res)
  end subroutine

  subroutine r_r4(fmt, rec, n)
    character(len=*), intent(in) :: fmt, rec
    integer, intent(in) :: n
    real(4) :: x(n)
    character(len=:), allocatable :: res
    integer :: ios, k
    x = -1.0
    if (fmt == '*') then
      read(rec, *, iostat=ios) x
    else
      read(rec, fmt, iostat=ios) x
    end if
    if (ios /= 0) then
      res = status_text(ios)
    else
      res = ''
      do k = 1, n
        if (k > 1) res = res // ' '
        res = res // hex4(x(k))
      end do
    end if
    call put_read(fmt, 'r4', rec, n, res)
  end subroutine

  subroutine r_i(fmt, rec, n)
    character(len=*), intent(in) :: fmt, rec
    integer, intent(in) :: n
    integer :: x(n)
    character(len=:), allocatable :: res
    integer :: ios, k
    x = -1
    if (fmt == '*') then
      read(rec, *, iostat=ios) x
    else
      read(rec, fmt, iostat=ios) x
    end if
    if (ios /= 0) then
      res = status_text(ios)
    else
      res = ''
      do k = 1, n
        if (k > 1) res = res // ' '
        res = res // itoa(x(k))
      end do
    end if
    call put_read(fmt, 'i', rec, n, res)
  end subroutine

  subroutine r_l(fmt, rec, n)
    character(len=*), intent(in) :: fmt, rec
    integer, intent(in) :: n
    logical :: x(n)
    character(len=:), allocatable :: res
    integer :: ios, k
    x = .false.
    if (fmt == '*') then
      read(rec, *, iostat=ios) x
    else
      read(rec, fmt, iostat=ios) x
    end if
    if (ios /= 0) then
      res = status_text(ios)
    else
      res = ''
      do k = 1, n
        if (k > 1) res = res // ' '
        if (x(k)) then
          res = res // 'T'
        else
          res = res // 'F'
        end if
      end do
    end if
    call put_read(fmt, 'l', rec, n, res)
  end subroutine

  subroutine r_a(fmt, rec, n)
    character(len=*), intent(in) :: fmt, rec
    integer, intent(in) :: n
    character(len=40) :: x(n)
    character(len=:), allocatable :: res
    integer :: ios, k
    x = 'none'
    if (fmt == '*') then
      read(rec, *, iostat=ios) x
    else
      read(rec, fmt, iostat=ios) x
    end if
    if (ios /= 0) then
      res = status_text(ios)
    else
      res = ''
      do k = 1, n
        res = res // '[' // trim(x(k)) // ']'
      end do
    end if
    call put_read(fmt, 'a', rec, n, res)
  end subroutine

  subroutine put_read(fmt, kind, rec, n, res)
    character(len=*), intent(in) :: fmt, kind, rec, res
    integer, intent(in) :: n
    if (fmt == '*') then
      write(*, '(a)') 'Q' // tab // kind // tab // '-' // tab // '[' // rec // ']' // tab // itoa(n) // tab // res
    else
      write(*, '(a)') 'R' // tab // kind // tab // fmt // tab // '[' // rec // ']' // tab // itoa(n) // tab // res
    end if
  end subroutine

end module oracle

program format_oracle
  use oracle
  implicit none
  integer, parameter :: nf8 = 36, nf4 = 22, nfi = 12
  character(len=16) :: f8(nf8), f4(nf4), fi(nfi)
  real(8) :: v8(40)
  real(4) :: v4(28)
  integer :: iv(14)
  integer :: i, j
  character(len=16) :: fspecial(8)
  integer, parameter :: nfr = 8
  character(len=16) :: frand(nfr)
  integer(8) :: seed
  real(8) :: x8
  character(len=32) :: fx
  character(len=2), parameter :: edesc(4) = ['E ', 'ES', 'EN', 'G ']
  real(8), parameter :: vexp(6) = [1.5d0, -1.5d-300, 1.5d300, 0.0d0, 1.5d10, 9.99996d0]
  integer :: e, k, w
  real(8), parameter :: vlong(4) = [0.1d0, 1.0d0/3.0d0, -1.0d-300, 123456.789d0]

  frand = [character(len=16) :: '(F14.4)', '(E14.6)', '(ES13.5)', '(EN15.4)', '(G14.6)', '(G13.5E3)', &
        '(G0)', '(1PG13.5)']
  fspecial = [character(len=16) :: '(F8.3)', '(E12.4)', '(F3.0)', '(F2.0)', '(G12.4)', '(ES10.3)', &
        '(SP,F9.2)', '(F4.1)']
  f8 = [character(len=16) :: '(F8.3)', '(F10.4)', '(F5.0)', '(F12.4)', '(F3.1)', '(F0.3)', '(F6.2)', &
        '(F20.10)', '(F4.1)', '(E12.4)', '(E10.3)', '(E9.3)', '(E15.7E3)', '(E8.1)', '(E12.4E1)', &
        '(ES12.4)', '(ES10.3E1)', '(ES9.2)', '(EN12.3)', '(EN14.5)', '(EN9.1)', '(G12.5)', '(G10.3)', &
        '(G15.7)', '(G14.6E3)', '(G8.2)', '(D14.6)', '(1PE12.4)', '(2PE13.4)', '(-1PE12.4)', &
        '(1PF10.3)', '(-2PF10.3)', '(1PG12.4)', '(SP,F8.3)', '(SP,E12.4)', '(SP,G12.4,SS)']
  v8 = [0.0d0, -0.0d0, 1.0d0, -1.0d0, 0.5d0, 0.125d0, 0.375d0, 2.5d0, 3.5d0, -2.5d0, &
        123.456d0, -123.456d0, 1.0d-5, 9.9995d0, 99.995d0, 999.5d0, 1.0d10, 1.0d-10, &
        1.0d30, -1.0d-30, 3.14159265358979d0, 1.0d0/3.0d0, -2.0d0/3.0d0, 1.0d100, 1.0d-100, &
        1.0d300, huge(1.0d0), tiny(1.0d0), 0.1d0, 0.05d0, 0.15d0, 0.25d0, 0.45d0, 9999.9d0, &
        99999.5d0, 0.0995d0, 0.99996d0, 12345678.9d0, -0.0004d0, 5.0d-324]
  do i = 1, nf8
    do j = 1, size(v8)
      call w_r8(trim(f8(i)), [v8(j)])
    end do
  end do

  f4 = [character(len=16) :: '(F8.3)', '(F12.4)', '(F5.0)', '(F15.10)', '(F0.4)', '(E12.4)', '(E14.7)', &
        '(E20.12)', '(ES13.6)', '(ES15.8)', '(EN12.3)', '(G12.5)', '(G15.8)', '(G10.3)', '(G0)', '(D12.4)', &
        '(1PE14.6)', '(2PF10.2)', '(SP,ES11.3)', '(F6.1)', '(E10.3E3)', '(G0.5)']
  v4 = [0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.3, 0.5, 2.5, 1.0/3.0, 123.456, -123.456, 1.0e-5, &
        9.9995, 99.995, 1.0e10, 1.0e-10, 1.0e30, -1.0e-30, 3.14159265, huge(1.0), tiny(1.0), &
        16777216.0, 0.05, 0.15, 7.0e-39, 2.0e-45, 65536.0]
  do i = 1, nf4
    do j = 1, size(v4)
      call w_r4(trim(f4(i)), [v4(j)])
    end do
  end do

  fi = [character(len=16) :: '(I5)', '(I1)', '(I3)', '(I0)', '(I5.3)', '(I5.0)', '(I8.6)', '(I11)', &
        '(SP,I5)', '(G8.2)', '(I2.2)', '(SP,I0)']
  iv = [0, 1, -1, 7, 42, -42, 999, 1000, 12345, -12345, 99999, 2147483647, -2147483647 - 1, -9]
  do i = 1, nfi
    do j = 1, size(iv)
      call w_i(trim(fi(i)), [iv(j)])
    end do
  end do

  ! Values spread over many magnitudes, from a fixed pseudo-random sequence.
  seed = 20261218_8
  do j = 1, 150
    seed = mod(seed * 6364136223846793005_8 + 1442695040888963407_8, huge(seed))
    if (seed < 0) seed = -seed
    x8 = real(mod(seed, 1000000007_8), 8) / 1000000007.0d0
    x8 = (x8 - 0.5d0) * 10.0d0 ** (mod(j * 7, 25) - 12)
    do i = 1, nfr
      call w_r8(trim(frand(i)), [x8])
      call w_r4(trim(frand(i)), [real(x8, 4)])
    end do
  end do

  ! Exponent widths e = 1 to 20 in Ew.dEe, ESw.dEe, ENw.dEe and Gw.dEe: fields just
  ! too narrow, just wide enough and wide.
  do e = 1, 20
    do k = 1, 4
      do i = 0, 4
        w = e + 6 + i
        if (i == 4) w = 40
        write(fx, '("(",A,I0,".4E",I0,")")') trim(edesc(k)), w, e
        do j = 1, size(vexp)
          call w_r8(trim(fx), [vexp(j)])
        end do
        call w_r4(trim(fx), [1.5e-30])
      end do
    end do
  end do

  ! More digits than a double holds: its exact binary value, then zeros.
  do i = 1, 6
    do j = 1, 4
      select case (i)
      case (1); fx = '(E70.60)'
      case (2); fx = '(EN70.50)'
      case (3); fx = '(ES70.50)'
      case (4); fx = '(G70.55)'
      case (5); fx = '(1PE80.60)'
      case (6); fx = '(EN80.60E4)'
      end select
      call w_r8(trim(fx), [vlong(j)])
    end do
    call w_r4(trim(fx), [0.1])
  end do

  ! Infinity and NaN.
  do i = 1, 8
    call w_r8(trim(fspecial(i)), [transfer(int(z'7FF0000000000000', 8), 1.0d0)])
    call w_r8(trim(fspecial(i)), [transfer(int(z'FFF0000000000000', 8), 1.0d0)])
    call w_r8(trim(fspecial(i)), [transfer(int(z'7FF8000000000000', 8), 1.0d0)])
    call w_r4(trim(fspecial(i)), [transfer(int(z'7F800000', 4), 1.0)])
    call w_r4(trim(fspecial(i)), [transfer(int(z'FF800000', 4), 1.0)])
  end do

  call w_l('(L1)', [.true.])
  call w_l('(L1)', [.false.])
  call w_l('(L3)', [.true.])
  call w_l('(L5)', [.false.])
  call w_l('(G4.1)', [.true.])
  call w_l('(3L2)', [.true., .false., .true.])
  call w_a('(A)', 'abc')
  call w_a('(A2)', 'abc')
  call w_a('(A5)', 'abc')
  call w_a('(A11)', 'hello world')
  call w_a('(A3)', 'hello world')
  call w_a('(G8.1)', 'text')
  call w_a('(A)', ' lead')
  call w_a('(A,A)', 'x')
  call w_a('(''['',A,'']'')', 'it')
  call w_a('("say ""hi"" ",A)', 'x')
  call w_a('(4Habcd,A)', 'x')

  ! Records: positioning, groups, repeats, reversion, colon, slash.
  call w_i('(2I3)', [1, 2, 3, 4, 5])
  call w_i('(I3,(2I3))', [1, 2, 3, 4, 5, 6, 7])
  call w_i('(I3,2(1X,I2,''|''))', [1, 2, 3, 4, 5])
  call w_i('(3(I2,:,'',''))', [1, 2])
  call w_i('(3(I2,'',''))', [1, 2])
  call w_i('(I5,/,I5)', [1, 2])
  call w_i('(I5//I5)', [1, 2])
  call w_i('(I3,3/)', [1])
  call w_i('(T10,I3,TL6,I2)', [1, 2])
  call w_i('(TR3,I2,T2,I1)', [45, 7])
  call w_i('(I2,5X)', [9])
  call w_i('(I2,5X,''|'')', [9])
  call w_i('(I2,T20)', [9])
  call w_i('(''n='',I3,'' m='',I3)', [12, -3])
  call w_i('(2(I2,1X,2(I1)),''e'')', [11, 2, 3, 44, 5, 6])
  call w_i('(2(I2,1X,2(I1)),''e'')', [11, 2, 3, 44, 5, 6, 77, 8])
  call w_i('(1X,3I4)', [1, 2, 3, 4, 5, 6, 7])
  call w_i('(I3,(I2,(I1)))', [1, 2, 3, 4, 5])
  call w_i('(I3,:)', [1])
  call w_i('(3I2)', [integer ::])
  call w_i('(''no data'')', [integer ::])
  call w_i('(F8.3)', [5])
  call w_r8('(I5)', [1.5d0])
  call w_r8('(1X,F12.4)', [1.5d0, -2.25d0, 1234567.89d0])
  call w_r8('(3(1X,F7.2))', [1.0d0, 2.0d0, 3.0d0, 4.0d0])
  call w_r8('(1X,2F8.3,:,'' end'')', [1.0d0, 2.0d0])
  call w_r8('(1P,3E12.4,0P,F8.2)', [1.0d0, 2.0d0, 3.0d0, 4.0d0])
  call w_r8('(1PE12.4,F8.2)', [1.0d0, 4.0d0])
  call w_r8('(-1P,F8.2,E12.4)', [1.0d0, 4.0d0])
  call w_r8('(SP,F6.1,SS,F6.1,S,F6.1)', [1.0d0, 2.0d0, 3.0d0])
  call w_r8('(2F6.2)', [1.0d0, 2.0d0, 3.0d0])
  call w_r8('(F8.3,/,(2F6.1))', [1.0d0, 2.0d0, 3.0d0, 4.0d0, 5.0d0])

  ! List-directed output.
  call w_r4('*', [1.0])
  call w_r4('*', [0.1, -3.5, 1.0e10, 1.0e-5, 0.0, -0.0, 123456789.0, 9999999.0, 99999999.0])
  call w_r4('*', [huge(1.0), tiny(1.0), 0.0099999998, 0.099999, 1.0e-30, 65536.0, 0.5])
  call w_r8('*', [1.0d0, 0.1d0, 1.0d100, 1.0d-300, 12345678.9d0, 1.0d15, 1.0d16, 1.0d17])
  call w_r8('*', [0.0d0, -0.0d0, -2.5d0, huge(1.0d0), 3.14159265358979d0])
  call w_i('*', [42, -42, 0, 2147483647, -2147483647 - 1])
  call w_l('*', [.true., .false.])
  call w_a('*', 'abc')
  call w_a('*', 'two words')

  ! Formatted input.
  call r_i('(I5)', '  123', 1)
  call r_i('(I5)', '-12  ', 1)
  call r_i('(I5)', '1 2 3', 1)
  call r_i('(I5)', '     ', 1)
  call r_i('(I5)', '', 1)
  call r_i('(I5)', '+7', 1)
  call r_i('(I5)', '1234567', 1)
  call r_i('(BZ,I5)', '1 2  ', 1)
  call r_i('(BZ,I5)', ' 1 2', 1)
  call r_i('(BN,I5)', ' 1 2 ', 1)
  call r_i('(I5)', 'abc', 1)
  call r_i('(I5)', '1.5', 1)
  call r_i('(I3)', '12', 1)
  call r_i('(2I5)', '1,2', 2)
  call r_i('(2I5)', '   11   22', 2)
  call r_i('(3I2)', '123456', 3)
  call r_i('(T5,I3)', '1234567', 1)
  call r_i('(I2,TL1,I2)', '1234', 2)
  call r_i('(I2,1X,I2)', '12345', 2)
  call r_i('(I2,TR2,I2)', '123456', 2)
  call r_i('(I2,/,I2)', '12', 2)
  call r_i('(I12)', ' 2147483647', 1)
  call r_i('(I12)', ' 2147483648', 1)
  call r_i('(I12)', '-2147483648', 1)
  call r_i('(G5.1)', '  -45', 1)
  call r_i('(G5)', '  -45', 1)
  call r_i('(I3,''ab'',I2)', '12xy34', 2)

  call r_r8('(F10.0)', '1.5', 1)
  call r_r8('(F10.0)', '  1.5E3', 1)
  call r_r8('(F10.0)', '1.5D-2', 1)
  call r_r8('(F10.0)', '1.5d-2', 1)
  call r_r8('(F10.0)', '-0.25', 1)
  call r_r8('(F10.0)', '    ', 1)
  call r_r8('(F10.0)', '123', 1)
  call r_r8('(F10.2)', '12345', 1)
  call r_r8('(F10.3)', ' 1 2 3', 1)
  call r_r8('(F10.3)', ' 1 2 3E1', 1)
  call r_r8('(BZ,F6.2)', '1 2 ', 1)
  call r_r8('(BZ,F6.2)', '1 2   ', 1)
  call r_r8('(E12.4)', '1.2345E+02', 1)
  call r_r8('(E12.4)', '12345', 1)
  call r_r8('(E12.4)', '1.0+3', 1)
  call r_r8('(E12.4)', '-.5e-1', 1)
  call r_r8('(E12.4)', '1.0d300', 1)
  call r_r8('(E12.4)', '1.0e-320', 1)
  call r_r8('(D12.4)', '2.5D+01', 1)
  call r_r8('(ES12.4)', '2.5', 1)
  call r_r8('(EN12.4)', '2.5E3', 1)
  call r_r8('(G12.4)', '0.1', 1)
  call r_r8('(G12.4)', '1234', 1)
  call r_r8('(2P,F10.0)', '1.5', 1)
  call r_r8('(2P,F10.0)', '1.5E1', 1)
  call r_r8('(-1P,F10.0)', '1.5', 1)
  call r_r8('(1P,E12.4)', '1.5', 1)
  call r_r8('(F10.0)', '1.5.5', 1)
  call r_r8('(F10.0)', 'x', 1)
  call r_r8('(F10.0)', '1e', 1)
  call r_r8('(F10.0)', '+', 1)
  call r_r8('(F10.0)', 'inf', 1)
  call r_r8('(F10.0)', '-Infinity', 1)
  call r_r8('(F10.0)', '0.1000000000000000055511151231257827', 1)
  call r_r8('(F30.0)', '0.1000000000000000055511151231257827', 1)
  call r_r8('(3F4.1)', ' 1.2 3.4 5.6', 3)
  call r_r8('(3F6.0)', '1.5,2,,3', 3)
  call r_r8('(F5.1,F5.1)', '  1.5', 2)
  call r_r8('(2F5.1)', '  1.5', 2)
  call r_r8('(F10.4)', '3.14159265358979', 1)
  call r_r8('(F20.0)', '3.14159265358979', 1)
  call r_r8('(F8.3)', '  -0.000', 1)
  call r_r8('(F8.3)', '1.5 e 2', 1)
  call r_r8('(BZ,F8.3)', '1.5 e 2', 1)

  call r_r4('(F10.0)', '0.1', 1)
  call r_r4('(F12.0)', '16777217', 1)
  call r_r4('(F30.0)', '1.000000059604644775390625', 1)
  call r_r4('(F30.0)', '1.000000059604644775390626', 1)
  call r_r4('(E12.4)', '3.4028235E38', 1)
  call r_r4('(E12.4)', '1.0e-40', 1)
  call r_r4('(F10.0)', '2.5', 1)
  call r_r4('(F8.4)', '31416', 1)
  call r_r4('(F10.0)', '-1.0e-3', 1)

  call r_l('(L1)', 'T', 1)
  call r_l('(L7)', ' .true.', 1)
  call r_l('(L2)', 'F', 1)
  call r_l('(L3)', '.f.', 1)
  call r_l('(L1)', 'x', 1)
  call r_l('(L5)', 'true ', 1)
  call r_l('(3L2)', ' T F T', 3)
  call r_l('(L4)', ' .t', 1)

  call r_a('(A5)', 'hello world', 1)
  call r_a('(A)', 'abc  ', 1)
  call r_a('(A3)', 'abcdef', 1)
  call r_a('(A3,1X,A2)', 'abc de', 2)
  call r_a('(A5)', 'ab', 1)
  call r_a('(2A3)', 'abcdef', 2)
  call r_a('(T3,A3)', 'abcdef', 1)

  ! List-directed input.
  call r_i('*', '1 2 3', 3)
  call r_i('*', '1,,3', 3)
  call r_i('*', '2*5 7', 3)
  call r_i('*', '1 / 9', 3)
  call r_i('*', '1, 2, 3, 4', 3)
  call r_i('*', '3*', 3)
  call r_i('*', '2*, 8', 3)
  call r_i('*', ' 1 2', 3)
  call r_i('*', '1.5', 1)
  call r_i('*', '  -17  ', 1)
  call r_i('*', ',5', 2)
  call r_r8('*', '1.5d2, 2e-1 -3', 3)
  call r_r8('*', '1.5D2 .5 7', 3)
  call r_r8('*', '2*1.25', 2)
  call r_r8('*', '1.0+3', 1)
  call r_r8('*', 'abc', 1)
  call r_r8('*', '5.431 5.431 5.431 90 90 90', 6)
  call r_r4('*', '0.1 1e-3 3.4028235e38', 3)
  call r_r4('*', '5.431, 90.0', 2)
  call r_l('*', 'T .false. t', 3)
  call r_l('*', '.TRUE., F', 2)
  call r_a('*', '''it''''s'' abc', 2)
  call r_a('*', '"quoted text", plain', 2)
  call r_a('*', 'Silicon  diamond', 2)
  call r_a('*', '''a,b'' /', 2)
end program format_oracle
