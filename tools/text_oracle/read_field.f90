! Reads one value from a data line with a run-time format and prints it:
! input records come in threes (type letter i/f/a, format, line).
program read_field
  implicit none
  character(len=1)   :: kind
  character(len=512) :: fmt, line
  character(len=14)  :: text
  integer :: ival, ios
  real    :: rval
  do
    read(*, '(a)', iostat=ios) kind
    if (ios /= 0) exit
    read(*, '(a)') fmt
    read(*, '(a)') line
    select case (kind)
    case ('i')
      read(line, fmt, iostat=ios) ival
      if (ios /= 0) then
        write(*, '(a)') 'error'
      else
        write(*, '(i0)') ival
      end if
    case ('f')
      read(line, fmt, iostat=ios) rval
      if (ios /= 0) then
        write(*, '(a)') 'error'
      else
        write(*, '(es16.8e3)') rval
      end if
    case default
      text = ' '
      read(line, fmt, iostat=ios) text
      if (ios /= 0) then
        write(*, '(a)') 'error'
      else
        write(*, '(3a)') '"', trim(text), '"'
      end if
    end select
  end do
end program read_field
