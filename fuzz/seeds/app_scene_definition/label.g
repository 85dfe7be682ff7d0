logo
{
  window main
  {
    label title
    {
      text "hello"
      x 10
      y 20
    }
  }
}
